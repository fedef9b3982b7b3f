/*
 * Connects the users file, held in FUsers, with a grid, the user dialogs and the login check. Open
 * loads the file before anything else is asked of it. Each change takes the same path: a
 * TfrmSecurityUserDlg fills a TUserData, FUsers saves it, and Reload brings grid and buttons up to
 * date. The grid's model keeps no copy but reads FUsers whenever it draws, so it must be reset
 * after a change. CurrentUser, CurrentUserIsAdmin and CurrentUserValidTill are shared state
 * outside the class; they decide who may administer and which user cannot be deleted.
 */
#include "panel/ui/uSecurityUsersWnd.h"

#include "foundation/ui/uListFit.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uReportWindow.h"
#include "panel/uPanelReports.h"
#include "panel/uSecurityTexts.h"
#include "panel/ui/uReport.h"
#include "panel/ui/uSecurityUserDlg.h"

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Where a dialog of the window goes: centred on the caller's rectangle.
void PlaceOn(QWidget* w, const QRect& Rect)
{
    // Without a rectangle the placing is left to Qt.
    if (Rect.isNull()) return;
    // The size must be settled before centring, as the dialog has not been shown yet.
    w->adjustSize();
    QRect r = w->frameGeometry();
    r.moveCenter(Rect.center());
    w->move(r.topLeft());
}

} // namespace

// The grid's columns: USER, STATE, PRIVILEGE, VALID_TILL, VALID_DAYS; the
// password fields are never shown.
class TUsersTableModel : public QAbstractTableModel {
public:
    explicit TUsersTableModel(const TSecurityUsers& Users, QObject* parent) : QAbstractTableModel(parent), FUsers(Users)
    {
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a cell, and cells of a flat table have no rows below them.
        return parent.isValid() ? 0 : static_cast<int>(FUsers.Count());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        // The texts of the whole row are built for each cell drawn, so nothing has to be kept in
        // step with FUsers.
        const std::vector<std::string> cells = UserCells(FUsers, static_cast<std::size_t>(index.row()));
        return index.column() >= 0 && index.column() < static_cast<int>(cells.size()) ? Q(cells[index.column()])
                                                                                       : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        // Same order as the cells of UserCells. Pointers are kept so that the text is read in the
        // language of the moment.
        const TResString* titles[] = {&rsFieldUser, &rsFieldState, &rsFieldPrivilege, &rsFieldValidTill,
                                      &rsFieldValidDays};
        return section >= 0 && section < 5 ? Q(*titles[section]) : QVariant();
    }
    // Called after FUsers has changed. The reset makes the view drop its current row, which is why
    // Reload notes it beforehand.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void HeadsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1); }

private:
    const TSecurityUsers& FUsers;
};

TfrmSecurityUsers::TfrmSecurityUsers(const std::string& sFilename, QWidget* parent)
    : QDialog(parent), FFilename(sFilename), FUsers(sFilename)
{
    setObjectName("frmSecurityUsers");

    auto* menu = new QMenuBar(this);
    mnuPrint = menu->addMenu(QString());
    actPrintSetup = mnuPrint->addAction(QString());
    actPrintSetup->setObjectName("actPrintSetup");
    actPreview = mnuPrint->addAction(QString());
    actPreview->setObjectName("actPreview");

    FModel = new TUsersTableModel(FUsers, this);
    grdUsers = new QTableView(this);
    grdUsers->setObjectName("grdUsers");
    grdUsers->setModel(FModel);
    grdUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsers->verticalHeader()->hide();

    auto makeButton = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        // In a dialog push buttons are auto-default, so Enter in the grid could otherwise press
        // one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnFirst = makeButton("btnFirst");
    btnPrior = makeButton("btnPrior");
    btnNext = makeButton("btnNext");
    btnLast = makeButton("btnLast");
    btnInsert = makeButton("btnInsert");
    btnDelete = makeButton("btnDelete");
    btnEdit = makeButton("btnEdit");
    btnClose = makeButton("btnClose");

    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast, btnInsert, btnDelete, btnEdit}) nav->addWidget(b);
    nav->addStretch();
    nav->addWidget(btnClose);
    auto* v = new QVBoxLayout(this);
    v->setMenuBar(menu);
    v->addWidget(grdUsers);
    v->addLayout(nav);

    connect(btnFirst, &QPushButton::clicked, this, [this] { SelectRow(0); });
    // With no row selected SelectedRow is -1: Prior then gives max(0, -2) = 0 and Next gives 0, so
    // both start at the first user.
    connect(btnPrior, &QPushButton::clicked, this, [this] { SelectRow(std::max(0, SelectedRow() - 1)); });
    // No upper check is needed, as SelectRow clamps: with three users, Next on row 2 asks for 3
    // and stays on 2.
    connect(btnNext, &QPushButton::clicked, this, [this] { SelectRow(SelectedRow() + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { SelectRow(static_cast<int>(FUsers.Count()) - 1); });
    connect(btnInsert, &QPushButton::clicked, this, &TfrmSecurityUsers::btnInsertClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmSecurityUsers::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSecurityUsers::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after setModel, which gives the view its selection model.
    connect(grdUsers->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(actPrintSetup, &QAction::triggered, this, &TfrmSecurityUsers::PrintSetupClick);
    connect(actPreview, &QAction::triggered, this, [this] {
        // OnPreview is read at the click, so a handler that a caller sets later is the one used.
        if (OnPreview) OnPreview(geometry());
    });
    OnPreview = [this](const QRect& Rect) {
        panel::TfrmReport report(&FUsers, this);
        report.Execute(Rect, cReportUsers);
    };
    // Comes last because it fills the menu, buttons and heads that were created above without
    // text.
    LoadLanguageRes();
}

void TfrmSecurityUsers::LoadLanguageRes()
{
    setWindowTitle(Q(rsUsersCaption));
    mnuPrint->setTitle(Q(rsPrintMenu));
    actPrintSetup->setText(Q(rsPrintSetup));
    actPreview->setText(Q(rsPrintPreview));
    const std::pair<QPushButton*, const TResString*> buttons[] = {
        {btnFirst, &rsNavFirst},   {btnPrior, &rsNavPrior},   {btnNext, &rsNavNext}, {btnLast, &rsNavLast},
        {btnInsert, &rsNavInsert}, {btnDelete, &rsNavDelete}, {btnEdit, &rsNavEdit}, {btnClose, &rsBtnCloseUsers}};
    for (const auto& [b, text] : buttons) b->setText(Q(*text));
    // The heads read their texts when drawn; each column is made as wide as its
    // head needs in this language, and no narrower than it starts.
    FModel->HeadsChanged();
    FitColumnsToHeads(grdUsers->horizontalHeader(), {150, 120, 120, 120, 120});
}

TfrmSecurityUsers::~TfrmSecurityUsers() = default;

bool TfrmSecurityUsers::Open()
{
    FUsers.Open();
    // The grid is filled before the messages, so it already shows what could be loaded.
    Reload();
    if (FUsers.FileState() == TSecurityUsers::fsDamaged) WarnDamaged();
    if (FUsers.MigrationSaveFailed()) ShowSaveError();
    return true;
}

void TfrmSecurityUsers::WarnDamaged()
{
    QirDlg.ShowMsg(Format(rsUsersFileDamaged, {FFilename, FUsers.AsideName()}), mtWarning);
}

void TfrmSecurityUsers::ShowSaveError()
{
    QirDlg.ShowErrMsg(Format(rsUsersFileNotSaved, {FFilename}));
}

uint8_t TfrmSecurityUsers::IsValidLogin(const std::string& sUser, const std::string& sPassword)
{
    return FUsers.IsValidLogin(sUser, sPassword);
}

bool TfrmSecurityUsers::IsValidUser(const std::string& sUser) const
{
    return FUsers.IsValidUser(sUser);
}

std::string TfrmSecurityUsers::GetInitialName() const
{
    return FUsers.GetInitialName();
}

bool TfrmSecurityUsers::ShowFirstUserDlg(const QRect& Rect)
{
    TfrmSecurityUserDlg dlg(this);
    // Asks FUsers at each press of OK, so a name already in the file shows as a red field and the
    // dialog stays open.
    dlg.IsNameAvailable = [this](const std::string& s) { return IsAvailableUserName(FUsers, s); };
    PlaceOn(&dlg, Rect);
    TUserData d;
    if (!dlg.Execute(udmUserNew, d)) return false;
    // Term, state and privilege of the first user are fixed here, whatever the dialog returned.
    d.ValidDays = cFirstUserValidDays;
    d.State = 1;
    d.Privilege = 0;
    if (!FUsers.InsertUser(d)) {
        ShowSaveError();
        return false;
    }
    Reload();
    // Reads the last record, so it relies on InsertUser appending the new user at the end.
    CurrentUserValidTill = FUsers.ValidTill(FUsers.Count() - 1);
    CurrentUser = d.Name;
    CurrentUserIsAdmin = false;
    return true;
}

bool TfrmSecurityUsers::ShowActiveUserDlg(const QRect& Rect, bool MustChangePwd)
{
    const int i = FUsers.Find(CurrentUser);
    if (i < 0) return false;
    // The dialog works on this record; only a new password is passed on to FUsers below.
    TUserData d = FUsers.ReadUser(static_cast<std::size_t>(i));
    TfrmSecurityUserDlg dlg(this);
    PlaceOn(&dlg, Rect);
    if (!dlg.Execute(MustChangePwd ? udmUserPwd : udmUserEdit, d)) return false;
    // OK without a new password saves nothing and still counts as success.
    if (!d.NewPW.empty()) {
        if (!FUsers.ChangePassword(static_cast<std::size_t>(i), d.NewPW)) {
            ShowSaveError();
            return false;
        }
        // The forced change gives the record a new end of validity, which the running login has to
        // take over.
        if (MustChangePwd) CurrentUserValidTill = FUsers.ValidTill(static_cast<std::size_t>(i));
        Reload();
    }
    return true;
}

int TfrmSecurityUsers::Execute(const QRect& Rect)
{
    // Anyone but an administrator gets Rejected without seeing the window.
    if (!CurrentUserIsAdmin) return QDialog::Rejected;
    if (!Rect.isNull()) {
        setMinimumSize(Rect.size());
        setGeometry(Rect);
    }
    actPreview->setEnabled(static_cast<bool>(OnPreview));
    // The user may have changed since the last opening, and the Delete button depends on
    // CurrentUser.
    Reload();
    if (FUsers.FileState() == TSecurityUsers::fsDamaged) WarnDamaged();
    return exec();
}

int TfrmSecurityUsers::SelectedRow() const
{
    const QModelIndex c = grdUsers->currentIndex();
    return c.isValid() ? c.row() : -1;
}

void TfrmSecurityUsers::SelectRow(int Row)
{
    const int n = static_cast<int>(FUsers.Count());
    // An empty list has no row to select, and clamp needs an upper bound not below 0.
    if (n == 0) return;
    Row = std::clamp(Row, 0, n - 1);
    grdUsers->setCurrentIndex(FModel->index(Row, 0));
    grdUsers->selectRow(Row);
    // Called directly because currentRowChanged stays silent when the row is the same as before.
    UpdateButtons();
}

void TfrmSecurityUsers::Reload()
{
    // Must be read before the reset. If the last of three users (row 2) was deleted, two remain
    // and SelectRow clamps 2 to 1.
    const int row = SelectedRow();
    FModel->Reset();
    if (FUsers.Count() > 0) SelectRow(row < 0 ? 0 : row);
    // Needed for an empty list, where SelectRow is not called and the buttons have to be hidden.
    UpdateButtons();
}

void TfrmSecurityUsers::UpdateButtons()
{
    btnEdit->setVisible(FUsers.Count() > 0);
    const int row = SelectedRow();
    // Hidden without a selection and on the user's own row, so nobody deletes the account he is
    // logged in with.
    btnDelete->setVisible(row >= 0 && FUsers.Name(static_cast<std::size_t>(row)) != CurrentUser);
}

void TfrmSecurityUsers::btnInsertClick()
{
    TfrmSecurityUserDlg dlg(this);
    dlg.IsNameAvailable = [this](const std::string& s) { return IsAvailableUserName(FUsers, s); };
    TUserData d;
    if (!dlg.Execute(udmAdminNew, d)) return;
    if (!FUsers.InsertUser(d)) {
        ShowSaveError();
        return;
    }
    Reload();
    // Moves to the new user, again counting on InsertUser to append.
    SelectRow(static_cast<int>(FUsers.Count()) - 1);
}

void TfrmSecurityUsers::btnEditClick()
{
    const int row = SelectedRow();
    if (row < 0) return;
    // The full record goes in, because the dialog checks a new password against PW1 to PW5.
    // IsNameAvailable is not set, as the name cannot be edited in this mode.
    TUserData d = FUsers.ReadUser(static_cast<std::size_t>(row));
    TfrmSecurityUserDlg dlg(this);
    if (!dlg.Execute(udmAdminEdit, d)) return;
    if (!FUsers.AdminEdit(static_cast<std::size_t>(row), d)) ShowSaveError();
    // Runs after a failed save too, so the grid shows what FUsers now holds.
    Reload();
}

void TfrmSecurityUsers::btnDeleteClick()
{
    const int row = SelectedRow();
    // Repeats the rule of UpdateButtons, so the deletion does not depend on the button's
    // visibility alone.
    if (row < 0 || FUsers.Name(static_cast<std::size_t>(row)) == CurrentUser) return;
    if (!FUsers.DeleteUser(static_cast<std::size_t>(row))) ShowSaveError();
    Reload();
}

void TfrmSecurityUsers::PrintSetupClick()
{
    // The dialog writes the accepted choices straight into the program's shared printer, so its
    // result is not needed.
    QPageSetupDialog dlg(&ProgramPrinter(), this);
    dlg.exec();
}
