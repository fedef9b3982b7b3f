#pragma once
// The login dialog: user name and password, four tries. Every failed try and a
// cancel are written to the logbook with the typed user name (never the password).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TSecurityUsers;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(TSecurityUsers& Users, QWidget* parent = nullptr);

    // The logbook's entry with an explicit user (user, program, serial number, text).
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>
        OnLogbookAddUser;

    // What the login check gave for the accepted try (1, 0 or 2), or 255 when
    // the user cancelled or failed four times.
    uint8_t Execute();
    int Tries() const { return FTry; }

    static constexpr int cMaxTries = 4;

public:
    // Cancel, Escape and closing the window: a cancelled login.
    void reject() override;

private:
    void btnOKClick();
    void FieldsEdited();
    void Log(const std::string& sMsg);

    TSecurityUsers& FUsers;
    int FTry = 0;
    uint8_t FResult = 255;
    QLabel* lblUser;
    QLabel* lblPassword;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
