#pragma once
// The users window of the validated edition: it owns the users file for the
// life of the main window, answers the login check, runs the first-user and
// own-data dialogs, and, modal, is the user administration: a read-only grid of
// the users, a record navigator, and the print menu.
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "panel/uSecurityUsers.h"

class QAbstractTableModel;
class QAction;
class QMenu;
class QPushButton;
class QTableView;
class TUsersTableModel;

class TfrmSecurityUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSecurityUsers(const std::string& sFilename, QWidget* parent = nullptr);
    ~TfrmSecurityUsers() override;

    // Loads the users file. A damaged or unreadable one is kept and the user is
    // warned; a failed save of hashed older passwords is shown. Always true.
    bool Open();
    uint8_t IsValidLogin(const std::string& sUser, const std::string& sPassword);
    bool IsValidUser(const std::string& sUser) const;
    std::string GetInitialName() const;
    // The first user (a restricted user with a term of 60 days); true when
    // created and saved.
    bool ShowFirstUserDlg(const QRect& Rect);
    // The current user's own data and password; true when OK was pressed (and
    // a new password was saved).
    bool ShowActiveUserDlg(const QRect& Rect, bool MustChangePwd);
    // The user administration, modal on Rect (also its minimum size), for
    // administrators only; returns the modal result.
    int Execute(const QRect& Rect);

    // Every caption, button, menu and column head in the current language; the
    // control panel calls it again after the user changed the language.
    void LoadLanguageRes();

    TSecurityUsers& Users() { return FUsers; }
    // The user list report ("Vorschau.."), placed on the rectangle given: the
    // report window with the user list unless a caller puts its own in; the
    // menu item is disabled while none is set.
    std::function<void(const QRect&)> OnPreview;

private:
    void UpdateButtons();
    int SelectedRow() const;
    void SelectRow(int Row);
    void Reload();
    void ShowSaveError();
    void WarnDamaged();
    void btnInsertClick();
    void btnEditClick();
    void btnDeleteClick();
    void PrintSetupClick();

    std::string FFilename;
    TSecurityUsers FUsers;
    TUsersTableModel* FModel;
    QTableView* grdUsers;
    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnInsert, *btnDelete, *btnEdit, *btnClose;
    QMenu* mnuPrint;
    QAction* actPrintSetup;
    QAction* actPreview;
};
