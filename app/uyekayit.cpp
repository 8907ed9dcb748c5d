#include "uyekayit.h"
#include "ui_uyekayit.h"

#include "application.h"
#include "db_error.h"
#include "data_source.h"
#include "dues_history.h"
#include "report/core/code_page.h"
#include "report/core/exceptions.h"
#include "report/export/ole_excel_export.h"
#include "report/export/pdf_export.h"
#include "report/export/rtf_export.h"
#include "report/export/text_export.h"
#include "report/designer/designer_component.h"
#include "report/expr/dictionary_category.h"
#include "report/expr/report_dataset.h"
#include "report/model/report.h"
#include "format_settings.h"
#include "forms.h"
#include "identity_number.h"
#include "uyelik_cikis.h"
#include "member_store.h"
#include "modal_seam.h"
#include "open_picture_dialog.h"
#include "register_access.h"
#include "register_location.h"
#include "resim.h"
#include "row_conflict.h"
#include "table.h"
#include "takvim.h"
#include "template_store.h"
#include "window_position.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QShortcut>
#include <cmath>

namespace {

// The first character of `text` that the Turkish code page of the printed
// reports cannot hold, or empty; a surrogate pair (an emoji) counts as one
// character. One that would not show in a message is named by its code.
QString firstUnprintable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (qpCharToAnsi(c) >= 0)
            continue;
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString found = text.mid(i, pair ? 2 : 1);
        const char32_t code = found.toUcs4().value(0);
        if (!QChar::isPrint(code) || QChar::category(code) == QChar::Mark_NonSpacing)
            return QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        return found;
    }
    return QString();
}

// Whether the number `given` to a new member has been stored since. A folder
// numbers on from its largest number, so one at or beyond it means taken; a
// server hands each number out once, so only that very number, typed by hand
// on another computer, takes it.
bool numberTaken(const TDataSet &members, double given)
{
    if (!RegisterLocation::IsServer(RegisterLocation::Current()))
        return members.MaxValue(QStringLiteral("KayitNo")) >= given;
    QSqlQuery q(RegisterAccess::ServerDatabase());
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"Uye\" WHERE \"KayitNo\" = ?)"));
    q.addBindValue(given);
    if (!q.exec() || !q.next())
        throw EDatabaseError(QStringLiteral("Üye tablosu okunamadı: %1").arg(q.lastError().text()));
    return q.value(0).toBool();
}

} // namespace

TUyeKayitForm1::TUyeKayitForm1(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TUyeKayitForm1>())
{
    ui->setupUi(this);
    Table1 = new TTable(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->TableName = QStringLiteral("Uye.db");
    MemberStore::ConfigureTable(*Table1);
    RegisterAccess::Configure(*Table1);
    Table1->setFilterOptions(foCaseInsensitive);
    Table1->OnNewRecord = [this](TDataSet *) { Table1NewRecord(); };
    Table1->BeforePost = [this](TDataSet *) { Table1BeforePost(); };
    Table1->Open();
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);

    // The dues history follows the member by number; open while the window
    // shows, so it is read afresh each time.
    Table2 = new TDuesHistory(this);
    Table2->setObjectName(QStringLiteral("Table2"));
    Table2->TableName = QStringLiteral("Aidat.db");
    RegisterAccess::Configure(*Table2);
    Table2->IndexFieldNames = QStringLiteral("KayitNo");
    Table2->MasterFields = QStringLiteral("KayitNo");
    Table2->setMasterSource(DataSource1);
    Table2->BeforePost = [this](TDataSet *) { Table2BeforePost(); };
    Table2->OnBooked = [this](double kayitNo, bool accountOpened) { duesBooked(kayitNo, accountOpened); };
    DataSource2 = new TDataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource2->setDataSet(Table2);

    qpDBDataSet1 = new TqpDBDataSet(this);
    qpDBDataSet1->setObjectName(QStringLiteral("qpDBDataSet1"));
    qpDBDataSet1->setDataSource(DataSource1);
    qpDBDataSet2 = new TqpDBDataSet(this);
    qpDBDataSet2->setObjectName(QStringLiteral("qpDBDataSet2"));
    qpDBDataSet2->setDataSource(DataSource2);
    qpDBDataSet2->CloseDataSource = true;
    Table3 = new TTable(this);
    Table3->setObjectName(QStringLiteral("Table3"));
    Table3->TableName = QStringLiteral("Uye.db");
    Table3->ReadOnly = true;
    MemberStore::ConfigureTable(*Table3);
    DataSource3 = new TDataSource(this);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    DataSource3->setDataSet(Table3);
    qpDBDataSet3 = new TqpDBDataSet(this);
    qpDBDataSet3->setObjectName(QStringLiteral("qpDBDataSet3"));
    qpDBDataSet3->setDataSource(DataSource3);
    qpDBDataSet3->CloseDataSource = true;
    // Starts without a template: each print command loads its own.
    qpReport1 = new TqpReport(this);
    qpReport1->setObjectName(QStringLiteral("qpReport1"));
    qpReport1->Dataset = qpDBDataSet1;
    qpReport1->Title = QStringLiteral("Üye Formu");
    qpReport1->PreviewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;
    qpReport1->InitialZoom = pzDefault;
    qpReport1->RebuildPrinter = false;
    qpOLEExcelExport1 = new TqpOLEExcelExport(this);
    qpOLEExcelExport1->setObjectName(QStringLiteral("qpOLEExcelExport1"));
    qpTextExport1 = new TqpTextExport(this);
    qpTextExport1->setObjectName(QStringLiteral("qpTextExport1"));
    qpRtfAdvExport1 = new TqpRtfAdvExport(this);
    qpRtfAdvExport1->setObjectName(QStringLiteral("qpRtfAdvExport1"));
    qpPdfExport1 = new TqpPdfExport(this);
    qpPdfExport1->setObjectName(QStringLiteral("qpPdfExport1"));
    // The designer's file dialogs start in the working folder, where the templates are.
    qpDesigner1 = new TqpDesigner(this);
    qpDesigner1->setObjectName(QStringLiteral("qpDesigner1"));
    qpDesigner1->OpenDir = QDir::currentPath();
    qpDesigner1->SaveDir = QDir::currentPath();
    TemplateStore::Attach(*qpDesigner1);
    OpenPictureDialog1 = new TOpenPictureDialog(this);
    const QList<TColumn> duesColumns = {{QStringLiteral("Yil"), QStringLiteral("Yıl"), 38},
                                        {QStringLiteral("OdemeTarihi"), QStringLiteral("Ödeme Tarihi"), 74},
                                        {QStringLiteral("Aidat"), QStringLiteral("Aidat"), 66},
                                        {QStringLiteral("Alinan"), QStringLiteral("Alınan"), 66},
                                        {QStringLiteral("Kalan"), QStringLiteral("Kalan"), 66},
                                        {QStringLiteral("Odeyen"), QStringLiteral("Ödeyen"), 92},
                                        {QStringLiteral("Oran"), QStringLiteral("Oran"), 34}};
    ui->DBGrid1->setColumns(duesColumns);
    // Another computer's change to the member or a dues row, found at
    // saving, is settled with the operator whichever command saved: this
    // window, the list, the grid. The member's delete settles its own.
    RowConflict::Attach(*Table1, [this](const TField *f) { return captionOf(f); });
    RowConflict::Attach(*Table2, RowConflict::ColumnTitles(duesColumns));
    ui->DBGrid1->setDataSource(DataSource2);
    connect(DataSource2, &TDataSource::dataChanged, this, &TUyeKayitForm1::showDuesPage);
    connect(DataSource2, &TDataSource::stateChanged, this, &TUyeKayitForm1::showDuesPage);
    connect(DataSource2, &TDataSource::fieldChanged, this, [this](TField *f) {
        // The row's remainder follows what is typed, as the member's does.
        if (f->FieldName() == QLatin1String("Aidat") || f->FieldName() == QLatin1String("Alinan")) {
            Table2->FieldByName(QStringLiteral("Kalan"))
                ->setAsFloat(Table2->FieldByName(QStringLiteral("Aidat"))->AsFloat()
                             - Table2->FieldByName(QStringLiteral("Alinan"))->AsFloat());
            showDuesPage();
        }
    });

    for (TDBEdit *edit : findChildren<TDBEdit *>())
        edit->setDataSource(DataSource1);
    for (TDBMemo *memo : findChildren<TDBMemo *>())
        memo->setDataSource(DataSource1);
    for (TDBComboBox *combo : findChildren<TDBComboBox *>())
        combo->setDataSource(DataSource1);
    for (TDBLookupComboBox *combo : findChildren<TDBLookupComboBox *>())
        combo->setDataSource(DataSource1);
    ui->DBImage1->setDataSource(DataSource1);

    // Bold Tahoma labels on navy pages.
    QFont labelFont(QStringLiteral("Tahoma"), 8);
    labelFont.setBold(true);
    for (QLabel *label : ui->PageControl1->findChildren<QLabel *>())
        label->setFont(labelFont);
    QPalette pages = ui->PageControl1->palette();
    pages.setColor(QPalette::WindowText, Qt::darkBlue);
    ui->PageControl1->setPalette(pages);
    ui->PageControl1->tabBar()->setPalette(pages);

    ui->ToolButton7->setPopupMode(QToolButton::MenuButtonPopup);
    ui->ToolButton7->setMenu(ui->PopupMenu1);

    const auto command = [this](auto *sender, auto signal, void (TUyeKayitForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    command(ui->ToolButton1, &QToolButton::clicked, &TUyeKayitForm1::ToolButton1Click);
    command(ui->ToolButton2, &QToolButton::clicked, &TUyeKayitForm1::ToolButton2Click);
    command(ui->ToolButton3, &QToolButton::clicked, &TUyeKayitForm1::ToolButton3Click);
    command(ui->ToolButton7, &QToolButton::clicked, &TUyeKayitForm1::ToolButton7Click);
    command(ui->Dzenle1, &QAction::triggered, &TUyeKayitForm1::Dzenle1Click);
    command(ui->ToolButton9, &QToolButton::clicked, &TUyeKayitForm1::ToolButton9Click);
    // The captions promise F2 for saving and F3 for cancelling.
    for (const auto &[key, button] : {std::pair(Qt::Key_F2, ui->ToolButton1), std::pair(Qt::Key_F3, ui->ToolButton2)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
    command(ui->SpeedButton1, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton1Click);
    command(ui->SpeedButton2, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton2Click);
    command(ui->SpeedButton3, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton3Click);
    command(ui->SpeedButton4, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton4Click);
    command(ui->ToolButton11, &QToolButton::clicked, &TUyeKayitForm1::ToolButton11Click);
    command(ui->SpeedButton5, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton5Click);
    command(ui->SpeedButton6, &QToolButton::clicked, &TUyeKayitForm1::SpeedButton6Click);
    command(ui->DBImage1, &TDBImage::doubleClicked, &TUyeKayitForm1::DBImage1DblClick);
    command(ui->ResimEkle1, &QAction::triggered, &TUyeKayitForm1::DBImage1DblClick);
    command(ui->ResimSil1, &QAction::triggered, &TUyeKayitForm1::ResimSil1Click);
    command(ui->Gster1, &QAction::triggered, &TUyeKayitForm1::Gster1Click);
    connect(ui->DBImage1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ui->PopupMenu2->popup(ui->DBImage1->mapToGlobal(at)); });
    // The caption follows the name edit: each change, each key down and up.
    connect(ui->DBEdit3, &QLineEdit::textChanged, this, &TUyeKayitForm1::FormActivate);
    ui->DBEdit3->installEventFilter(this);

    setFixedSize(size());
    applyReadOnlyRegister();
}

TUyeKayitForm1::~TUyeKayitForm1()
{
    // The page's widgets go before the tables, whose closing still speaks;
    // a dues row still pending goes unsaved, before its member's cursor.
    disconnect(DataSource2, nullptr, this, nullptr);
    Table2->Close();
}

void TUyeKayitForm1::applyReadOnlyRegister()
{
    if (!RegisterAccess::ReadOnly())
        return;
    RegisterAccess::DisableEditing({ui->ToolButton1, ui->ToolButton3, ui->SpeedButton1, ui->SpeedButton2,
                                    ui->SpeedButton5, ui->SpeedButton6},
                                   {ui->Dzenle1, ui->ResimEkle1, ui->ResimSil1});
    ui->DBGrid1->setReadOnly(true);
    ui->DBGrid1->setToolTip(RegisterAccess::ReadOnlyReason());
    // The texts stay selectable and copyable; only the choices are disabled.
    for (QLineEdit *edit : ui->PageControl1->findChildren<QLineEdit *>()) {
        edit->setReadOnly(true);
        edit->setToolTip(RegisterAccess::ReadOnlyReason());
    }
    for (TDBMemo *memo : findChildren<TDBMemo *>()) {
        memo->setReadOnly(true);
        memo->setToolTip(RegisterAccess::ReadOnlyReason());
    }
    QList<QWidget *> choices;
    for (QComboBox *combo : ui->PageControl1->findChildren<QComboBox *>())
        choices << combo;
    RegisterAccess::DisableEditing(choices);
    ui->StatusBar1->showMessage(QStringLiteral("Salt okunur: ") + RegisterAccess::ReadOnlyReason());
}

void TUyeKayitForm1::BindPlaces(TDataSource *provinces, TDataSource *districts, TDataSource *neighbourhoods)
{
    ui->DBLookupComboBox1->setListSource(provinces);
    ui->DBLookupComboBox2->setListSource(districts);
    ui->DBLookupComboBox3->setListSource(neighbourhoods);
}

void TUyeKayitForm1::Table1NewRecord()
{
    // A new member's defaults. Given here rather than after Append, they do
    // not count as the operator's typing: a row left untouched is dropped
    // when the cursor next settles.
    m_givenNumber = MemberStore::NextKayitNo(*Table1);
    Table1->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(m_givenNumber);
    Table1->FieldByName(QStringLiteral("Tarih"))->setValue(QDate::currentDate());
    Table1->FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
}

void TUyeKayitForm1::Table1BeforePost()
{
    // The number a new member was given may have been taken since (a number
    // the operator typed is theirs to correct): the member gets the next
    // free one, and the operator is told which.
    TField *number = Table1->FieldByName(QStringLiteral("KayitNo"));
    if (Table1->State() == dsInsert && number->AsFloat() == m_givenNumber && numberTaken(*Table1, m_givenNumber)) {
        const double taken = m_givenNumber;
        m_givenNumber = MemberStore::NextKayitNo(*Table1);
        number->setAsFloat(m_givenNumber);
        UiSeam::MessageBox(isVisible() ? this : nullptr, QMessageBox::Information, windowTitle(),
                           QStringLiteral("Kayıt No %1 bu arada başka bir üyeye verildi. Yeni üye %2 numarasıyla "
                                          "kaydediliyor.")
                               .arg(number->displayTextOf(taken), number->AsString()),
                           QMessageBox::Ok);
    }
    // The reports print in the Turkish code page: a character it cannot hold
    // is refused here, while the operator can still correct it, rather than
    // printed as "?" later.
    for (TField *f : Table1->Fields()) {
        if (f->Calculated() || (f->DataType() != ftString && f->DataType() != ftMemo))
            continue;
        const QString bad = firstUnprintable(f->AsString());
        if (bad.isEmpty())
            continue;
        if (QWidget *control = controlOf(f); control && isVisible()) {
            ui->PageControl1->setCurrentWidget(control->parentWidget());
            control->setFocus();
        }
        throw EqpError(QStringLiteral("%1 alanında yazdırılamayan karakter: %2").arg(captionOf(f), bad));
    }
    checkRegisterFields();
}

void TUyeKayitForm1::focusField(TField *field)
{
    if (QWidget *control = controlOf(field); control && isVisible()) {
        ui->PageControl1->setCurrentWidget(control->parentWidget());
        control->setFocus();
    }
}

void TUyeKayitForm1::refuseField(TField *field, const QString &message)
{
    focusField(field);
    throw EqpError(message);
}

void TUyeKayitForm1::checkRegisterFields()
{
    // Only what was typed now is checked, so old data never blocks an
    // unrelated change.
    const auto changed = [this](TField *f) { return f->AsString().trimmed() != f->textOf(Table1->OldValue(f)).trimmed(); };
    TField *number = Table1->FieldByName(QStringLiteral("KimlikNo"));
    const QString typed = number->AsString().trimmed();
    if (!typed.isEmpty() && changed(number)) {
        if (IdentityNumber::IsTurkish(Table1->FieldByName(QStringLiteral("Uyrugu"))->AsString())) {
            const QString problem = IdentityNumber::Problem(typed);
            if (!problem.isEmpty())
                refuseField(number, QStringLiteral("%1 alanı: \"%2\" geçerli bir T.C. kimlik numarası değil: %3.")
                                        .arg(captionOf(number), typed, problem));
        }
        QStringList others;
        for (const QVariantList &row : Table1->StoredValues({QStringLiteral("KimlikNo"), QStringLiteral("AdiSoyadi"),
                                                             QStringLiteral("KayitNo")},
                                                            true))
            if (row[0].toString().trimmed() == typed)
                others << QStringLiteral("%1 (Kayıt No %2): %3").arg(row[1].toString(), QString::number(row[2].toDouble(), 'g', 15), typed);
        if (!others.isEmpty()
            && UiSeam::MessageBox(isVisible() ? this : nullptr, QMessageBox::Question, QStringLiteral("Aynı Kimlik No"),
                                  QStringLiteral("Bu kimlik numarası başka bir üyede de kayıtlı:\n%1\n\nYine de kaydedilsin mi?")
                                      .arg(others.join(QLatin1Char('\n'))),
                                  QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes) {
            focusField(number);
            throw EAbort();
        }
    }
    TField *mail = Table1->FieldByName(QStringLiteral("Eposta"));
    static const QRegularExpression plausible(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s.]{2,}$"));
    if (!mail->AsString().trimmed().isEmpty() && changed(mail) && !plausible.match(mail->AsString().trimmed()).hasMatch())
        refuseField(mail, QStringLiteral("%1 alanı: \"%2\" geçerli bir e-posta adresi değil.").arg(captionOf(mail), mail->AsString().trimmed()));
    TField *entry = Table1->FieldByName(QStringLiteral("GirisTarihi"));
    TField *leaving = Table1->FieldByName(QStringLiteral("CikisTarihi"));
    if (!entry->IsNull() && !leaving->IsNull() && leaving->Value().toDate() < entry->Value().toDate())
        refuseField(leaving, QStringLiteral("%1 giriş tarihinden önce olamaz.").arg(captionOf(leaving)));
}

bool TUyeKayitForm1::recordLeaving()
{
    if (Table1->State() == dsInsert || Table1->IsEmpty()) {
        UiSeam::ShowMessage(QStringLiteral("Önce üyeyi kaydedin."));
        return false;
    }
    TUyelikCikis1 question(this);
    if (const QDate day = Table1->FieldByName(QStringLiteral("CikisTarihi"))->Value().toDate(); day.isValid())
        question.DateEdit1->setDate(day);
    if (const int reason = question.ComboBox1->findText(Table1->FieldByName(QStringLiteral("CikisNedeni"))->AsString()); reason >= 0)
        question.ComboBox1->setCurrentIndex(reason);
    if (UiSeam::ShowModal(&question) != QDialog::Accepted)
        return false;
    Table1->Edit();
    Table1->FieldByName(QStringLiteral("CikisTarihi"))->setValue(question.DateEdit1->date());
    Table1->FieldByName(QStringLiteral("CikisNedeni"))->setAsString(question.ComboBox1->currentText());
    const QString name = Table1->FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
    saveRow();
    // The member list may no longer show the member, nor this window the row.
    UiSeam::ShowMessage(QStringLiteral("Üyelikten çıkış kaydedildi: %1, %2, %3. Üye, kayıt defterinde \"Ayrılanlar\" "
                                       "arasında kalır.")
                            .arg(name, question.DateEdit1->date().toString(QStringLiteral("dd.MM.yyyy")),
                                 question.ComboBox1->currentText()));
    return true;
}

void TUyeKayitForm1::ToolButton11Click() { recordLeaving(); }

bool TUyeKayitForm1::offerLeavingInsteadOfDelete()
{
    if (Table1->State() == dsInsert || Table1->IsEmpty())
        return false;
    const double number = Table1->FieldByName(QStringLiteral("KayitNo"))->AsFloat();
    if (Table1->FieldByName(QStringLiteral("GirisTarihi"))->IsNull() && !MemberStore::HasDues(RegisterLocation::Current(), number))
        return false;
    switch (UiSeam::MessageBox(this, QMessageBox::Question, QStringLiteral("Kayıt Silinecek?"),
                               QStringLiteral("Bu üyenin giriş tarihi ya da aidat kayıtları var; üye kayıt defterinde "
                                              "kalması gerekir. Silmek yerine üyelikten çıkışı kaydedilsin mi?\n\n"
                                              "Evet: üyelikten çıkar (kayıt defterinde kalır)\n"
                                              "Hayır: kaydı tamamen sil (yanlışlıkla girilmiş bir kayıt için)"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        recordLeaving();
        return true;
    case QMessageBox::No:
        return false;
    default:
        return true;
    }
}

QWidget *TUyeKayitForm1::controlOf(const TField *field) const
{
    for (QWidget *w : ui->PageControl1->findChildren<QWidget *>())
        if (w->property("DataField").toString().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString TUyeKayitForm1::captionOf(const TField *field) const
{
    // A control sharing its label with another carries its own name;
    // otherwise its label names it.
    if (QWidget *control = controlOf(field)) {
        if (!control->accessibleName().isEmpty())
            return control->accessibleName();
        for (const QLabel *label : ui->PageControl1->findChildren<QLabel *>())
            if (label->buddy() == control) {
                QString caption = label->text().trimmed();
                if (caption.endsWith(QLatin1Char(':')))
                    caption.chop(1);
                return caption;
            }
    }
    return field->FieldName();
}

void TUyeKayitForm1::saveRow()
{
    MemberStore::CalcKalan(Table1);
    Table1->Post();
    Table1->FlushBuffers();
}

namespace {
bool pending(const TDataSet *table) { return table->Active() && (table->State() == dsEdit || table->State() == dsInsert); }
} // namespace

void TUyeKayitForm1::saveAll()
{
    if (pending(Table1))
        saveRow();
    if (pending(Table2))
        Table2->Post();
}

void TUyeKayitForm1::cancelAll()
{
    if (Table2->Active())
        Table2->Cancel();
    Table1->Cancel();
}

void TUyeKayitForm1::ToolButton1Click()
{
    // Rows only browsed have nothing to save: closing is the whole command.
    saveAll();
    close();
}

void TUyeKayitForm1::ToolButton2Click()
{
    // Cancelling is the operator's answer already: drop without asking.
    cancelAll();
    close();
}

void TUyeKayitForm1::SpeedButton5Click()
{
    // A dues row belongs to a stored member: what the member's row holds
    // unsaved is saved first, so the books start from it.
    if (pending(Table1))
        saveRow();
    Table2->Append();
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    ui->DBGrid1->setFocus();
}

void TUyeKayitForm1::SpeedButton6Click()
{
    if (Table2->State() == dsInsert) {
        Table2->Cancel();
        return;
    }
    if (Table2->IsEmpty())
        return;
    const QString year = Table2->FieldByName(QStringLiteral("Yil"))->AsString().trimmed();
    if (UiSeam::MessageBox(this, QMessageBox::Question, QStringLiteral("Aidat Satırı Silinecek?"),
                           QStringLiteral("%1 aidat satırı silinsin mi? Üyenin Aidat ve Alınan toplamları buna göre "
                                          "değişir.").arg(year),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    Table2->Delete();
}

void TUyeKayitForm1::Table2BeforePost()
{
    // A dues row always belongs to the member on the form, also when the
    // member's number changed at saving.
    if (Table1->State() == dsInsert || Table1->IsEmpty())
        throw EDatabaseError(QStringLiteral("Aidat satırı, üye kaydedildikten sonra girilebilir: önce üyeyi kaydedin "
                                            "(\"Satır Ekle\" bunu kendisi yapar)."));
    // An unsaved change of the member's own totals would overwrite the sums
    // once the member is saved.
    for (const char *name : {"Aidat", "Alinan"}) {
        TField *own = Table1->FieldByName(QLatin1String(name));
        if (Table1->State() == dsEdit && own->AsFloat() != Table1->OldValue(own).toDouble())
            throw EDatabaseError(QStringLiteral("Üyenin %1 alanındaki değişiklik kaydedilmedi: aidat listesine satır "
                                                "girmeden önce üyeyi kaydedin ya da o değişiklikten vazgeçin.")
                                     .arg(captionOf(own)));
    }
    Table2->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(Table1->FieldByName(QStringLiteral("KayitNo"))->AsFloat());
    // Money to the kuruş, as the books keep it; the remainder is theirs.
    const auto kurus = [](double x) { return std::round(x * 100) / 100; };
    TField *owed = Table2->FieldByName(QStringLiteral("Aidat"));
    TField *paid = Table2->FieldByName(QStringLiteral("Alinan"));
    owed->setAsFloat(kurus(owed->AsFloat()));
    paid->setAsFloat(kurus(paid->AsFloat()));
    Table2->FieldByName(QStringLiteral("Kalan"))->setAsFloat(kurus(owed->AsFloat() - paid->AsFloat()));
    if (Table2->FieldByName(QStringLiteral("Yil"))->AsString().trimmed().isEmpty()) {
        ui->PageControl1->setCurrentWidget(ui->TabSheet3);
        throw EDatabaseError(QStringLiteral("Aidat satırının Yıl sütunu boş olamaz."));
    }
}

void TUyeKayitForm1::duesBooked(double kayitNo, bool accountOpened)
{
    // The books set the member's totals in the file; the cursor reads them.
    Table1->RefreshRecords(QStringLiteral("KayitNo"), kayitNo);
    m_reloadDues = m_reloadDues || accountOpened;
}

void TUyeKayitForm1::showDuesPage()
{
    if (!Table2->Active())
        return;
    if (m_reloadDues && Table2->State() == dsBrowse) {
        // The carried-over row the books added is read with the others.
        m_reloadDues = false;
        Table2->Refresh();
        return; // reopening showed the page again
    }
    const TField *aidat = Table2->FieldByName(QStringLiteral("Aidat"));
    const TField *alinan = Table2->FieldByName(QStringLiteral("Alinan"));
    double owed = 0, paid = 0;
    const int rows = Table2->RecordCount() + (Table2->InsertPosition() >= 0 ? 1 : 0);
    for (int row = 0; row < rows; ++row) {
        const QVector<QVariant> values = Table2->RecordValues(row);
        owed += values.value(aidat->Index()).toDouble();
        paid += values.value(alinan->Index()).toDouble();
    }
    ui->Label39->setText(QStringLiteral("Toplam   Aidat: %1    Alınan: %2    Kalan: %3")
                             .arg(formatCurrency(owed), formatCurrency(paid), formatCurrency(owed - paid)));
    // With rows, the member's totals are theirs to keep.
    const bool sums = Table2->RecordCount() > 0;
    ui->Label40->setVisible(sums);
    // Silver like "Kalan", through the palette: a style sheet set now would
    // also give the editor another font.
    QPalette shade = ui->DBEdit23->palette();
    if (sums)
        shade.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    for (TDBEdit *own : {ui->DBEdit20, ui->DBEdit21}) {
        own->setReadOnly(sums || RegisterAccess::ReadOnly());
        own->setPalette(shade);
        own->setToolTip(sums ? ui->Label40->text() : RegisterAccess::ReadOnlyReason());
    }
    if (!RegisterAccess::ReadOnly())
        ui->SpeedButton6->setEnabled(rows > 0);
}

void TUyeKayitForm1::ToolButton9Click() { close(); }

void TUyeKayitForm1::ToolButton3Click()
{
    if (offerLeavingInsteadOfDelete())
        return;
    if (UiSeam::MessageBox(this, QMessageBox::Question, QStringLiteral("Kayıt Silinecek?"),
                           QStringLiteral("Silmek istediğinize eminmisiniz?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // A new row that was never saved is dropped; the operator is told all the
    // same. A member another computer changed or deleted meanwhile is settled
    // in the conflict window; deciding against deleting stops here.
    Table1->Delete();
    UiSeam::ShowMessage(QStringLiteral("Kayıt Silinidi!"));
}

void TUyeKayitForm1::PrintTemplate(const QString &fileName)
{
    if (!TemplateStore::Load(*qpReport1, fileName))
        UiSeam::ShowMessage(TemplateStore::NotFound(fileName));
    offerAssociationVariables();
    // A print opens the dues history for itself and closes it again, but
    // leaves it open when the window has it open.
    qpDBDataSet2->CloseDataSource = !Table2->Active();
    qpReport1->ShowReport();
}

void TUyeKayitForm1::EditTemplate(const QString &fileName)
{
    if (!TemplateStore::Load(*qpReport1, fileName)) {
        // A missing template is designed from nothing; saving creates it.
        qpReport1->Clear();
        qpReport1->FileName = fileName;
    }
    offerAssociationVariables();
    // The designer must not write into a preview some window still holds.
    qpReport1->Preview.clear();
    if (!qpDesignerHook) {
        UiSeam::ShowMessage(QStringLiteral("Şablon düzenleyici bu sürümde henüz yok."));
        return;
    }
    qpReport1->DesignReport();
}

void TUyeKayitForm1::offerAssociationVariables()
{
    qpAddDictionaryCategory(qpReport1->Dictionary, QLatin1String(MemberStore::kAssociationCategory),
                            MemberStore::AssociationVariables());
}

void TUyeKayitForm1::ToolButton7Click() { PrintTemplate(QStringLiteral("UyeForm.qpf")); }

void TUyeKayitForm1::Dzenle1Click() { EditTemplate(QStringLiteral("UyeForm.qpf")); }

void TUyeKayitForm1::pickDate(const char *fieldName)
{
    // The calendar hands over its selection however it was closed.
    UiSeam::ShowModal(Takvim1);
    Table1->Edit();
    Table1->FieldByName(QLatin1String(fieldName))->setValue(Takvim1->MonthCalendar1->selectedDate());
}

void TUyeKayitForm1::SpeedButton1Click() { pickDate("Tarih"); }

void TUyeKayitForm1::SpeedButton2Click() { pickDate("AidatTar"); }

void TUyeKayitForm1::SpeedButton3Click() { pickDate("GirisTarihi"); }

void TUyeKayitForm1::SpeedButton4Click() { pickDate("CikisTarihi"); }

void TUyeKayitForm1::DBImage1DblClick()
{
    Table1->Edit();
    UiSeam::ShowModal(OpenPictureDialog1);
    const QString fileName = OpenPictureDialog1->FileName();
    if (fileName.isEmpty()) {
        UiSeam::MessageBox(this, QMessageBox::Critical, QStringLiteral("Dikkat"), QStringLiteral("Resim Seçilmedi!"),
                           QMessageBox::Ok);
        return;
    }
    // Bytes the picture control cannot show would replace a good photo with
    // an empty one: refuse them and keep what the row has.
    if (QImage(fileName).isNull()) {
        UiSeam::MessageBox(this, QMessageBox::Critical, QStringLiteral("Dikkat"),
                           QStringLiteral("'%1' okunabilen bir resim dosyası değil. Resim değiştirilmedi.")
                               .arg(fileName),
                           QMessageBox::Ok);
        return;
    }
    static_cast<TBlobField *>(Table1->FieldByName(QStringLiteral("Resim")))->LoadFromFile(fileName);
}

void TUyeKayitForm1::ResimSil1Click()
{
    // Like adding one, removing a photo is part of the pending edit.
    Table1->Edit();
    Table1->FieldByName(QStringLiteral("Resim"))->Clear();
}

void TUyeKayitForm1::Gster1Click()
{
    Resim1->AssignPicture(ui->DBImage1->PictureData());
    UiSeam::ShowModal(Resim1);
}

void TUyeKayitForm1::FormActivate()
{
    setWindowTitle(QStringLiteral("Üye Adı Soyadı : [") + ui->DBEdit3->text() + QLatin1Char(']'));
}

bool TUyeKayitForm1::SettleChanges(bool mayAsk)
{
    // Text still held by a control counts as a change, also text the
    // control cannot hand over as it stands.
    const auto changed = [](TDataSet *table) {
        if (!pending(table))
            return false;
        try {
            table->UpdateRecord();
            return table->Modified();
        } catch (...) {
            // Refused text is typed text: it is asked about like any change.
            return true;
        }
    };
    if (!changed(Table1) && !changed(Table2)) {
        cancelAll();
        return true;
    }
    if (!mayAsk) {
        try {
            saveAll();
        } catch (...) {
            return false;
        }
        return true;
    }
    switch (UiSeam::MessageBox(isVisible() ? this : nullptr, QMessageBox::Question, windowTitle(),
                               QStringLiteral("Değişiklikler kaydedilsin mi?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        try {
            saveAll();
        } catch (...) {
            HandleException();
            return false;
        }
        return true;
    case QMessageBox::No:
        cancelAll();
        return true;
    default:
        return false;
    }
}

void TUyeKayitForm1::done(int result)
{
    if (SettleChanges())
        QDialog::done(result);
}

bool TUyeKayitForm1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool TUyeKayitForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBEdit3 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        FormActivate();
    return QDialog::eventFilter(watched, event);
}

void TUyeKayitForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    Table2->Open();
}

void TUyeKayitForm1::hideEvent(QHideEvent *event)
{
    // Every way of closing has settled the dues row already.
    Table2->Close();
    QDialog::hideEvent(event);
}
