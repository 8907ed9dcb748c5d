/*
 * Stores and fetches report templates either as files in the working folder or as rows of the
 * server register's database, choosing by whether the current register location is a server. Load
 * and Save are the two paths template data takes. On a server register, Attach routes the
 * designer's open and save commands through chooseTemplate, Load and Save. StoreShipped and
 * CopyShippedTemplates seed a new register from the templates built into the program's resources,
 * skipping those already present. templateName reduces names so that Save stores a bare file name
 * ending in .qpf.
 */
#include "template_store.h"

#include "application.h"
#include "modal_seam.h"
#include "register_access.h"
#include "register_location.h"
#include "report/designer/designer_component.h"
#include "report/model/report.h"
#include "server/server_schema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QSqlDatabase>

namespace {

// Asked on each call rather than kept, so a change of the current register location takes effect
// on the next load or save.
bool onServer() { return RegisterLocation::IsServer(RegisterLocation::Current()); }

// The designer names a template by what it opened: a file's path in a
// folder register, the bare name on a server.
QString templateName(const QString &documentName)
{
    // Example: "C:/raporlar/UyeList" becomes "UyeList.qpf". "uyelist.QPF" stays as it is, because
    // the suffix test ignores case. A blank name stays empty, which the callers take as "no name".
    QString name = QFileInfo(documentName).fileName().trimmed();
    if (!name.isEmpty() && !name.endsWith(QLatin1String(".qpf"), Qt::CaseInsensitive))
        name += QLatin1String(".qpf");
    return name;
}

// Asks which template of the register to open, or under which name to
// save; empty when the operator cancels.
QString chooseTemplate(const QString &caption, const QString &proposed, bool newNameAllowed)
{
    QSqlDatabase db = RegisterAccess::ServerDatabase();
    QStringList names = ServerSchema::TemplateNames(db);
    // Sorted without regard to case, so "uyeList.qpf" and "UyeList.qpf" sit next to each other in
    // the list.
    names.sort(Qt::CaseInsensitive);
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("SablonSecimi"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QStringLiteral("Sunucudaki şablonlar:"));
    dialog.setComboBoxItems(names);
    // Editable only for save-as. Opening can pick only a name the server already holds; saving may
    // type a new one.
    dialog.setComboBoxEditable(newNameAllowed);
    if (!proposed.isEmpty())
        dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(QStringLiteral("Vazgeç"));
    // Cancelling returns an empty name, which every caller takes as "do nothing".
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return QString();
    // A typed "Yeni" comes back as "Yeni.qpf".
    return templateName(dialog.textValue());
}

} // namespace

namespace TemplateStore {

const QStringList &Shipped()
{
    // Built once, on the first call. StoreShipped and CopyShippedTemplates go through the
    // templates in this order.
    static const QStringList names{QStringLiteral("UyeForm.qpf"),         QStringLiteral("UyeList.qpf"),
                                   QStringLiteral("UyeKayitDefteri.qpf"), QStringLiteral("UyeSayilari.qpf"),
                                   QStringLiteral("AlindiBelgesi.qpf"),   QStringLiteral("BorcluUyeler.qpf"),
                                   QStringLiteral("BorcHatirlatma.qpf")};
    return names;
}

bool Load(TqpReport &report, const QString &name)
{
    // In a folder register the name is a file path, resolved against the working folder by the
    // report's own loader.
    if (!onServer())
        return report.LoadFromFile(name);
    QSqlDatabase db = RegisterAccess::ServerDatabase();
    QByteArray bytes = ServerSchema::LoadTemplate(db, name);
    // No row, or an empty one, returns before anything is loaded, so the report keeps its previous
    // contents.
    if (bytes.isEmpty())
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    report.LoadFromStream(buffer);
    // FileName becomes the bare template name, as the header promises for server registers.
    report.FileName = name;
    return true;
}

void Save(TqpReport &report, const QString &name)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    report.SaveToStream(buffer);
    QSqlDatabase db = RegisterAccess::ServerDatabase();
    // The name is reduced first, so "raporlar/UyeList" is stored as "UyeList.qpf".
    ServerSchema::StoreTemplate(db, templateName(name), buffer.data());
}

QString NotFound(const QString &name)
{
    // On a server register the message names the register. Otherwise it gives the absolute path
    // tried in the current working folder.
    if (onServer())
        return QStringLiteral("Şablon sunucudaki kayıt defterinde bulunamadı: %1 (%2)")
            .arg(name, RegisterLocation::Display(RegisterLocation::Current()));
    return QStringLiteral("Şablon dosyası bulunamadı: %1").arg(QDir::current().absoluteFilePath(name));
}

void StoreShipped(QSqlDatabase &db)
{
    // Read once before the loop, so each shipped name is checked against the same list.
    const QStringList present = ServerSchema::TemplateNames(db);
    for (const QString &name : Shipped()) {
        if (present.contains(name))
            continue;
        QFile shipped(QStringLiteral(":/templates/") + name);
        // A resource that cannot be opened is passed over without a message.
        if (shipped.open(QIODevice::ReadOnly))
            ServerSchema::StoreTemplate(db, name, shipped.readAll());
    }
}

void Attach(TqpDesigner &designer)
{
    if (!onServer())
        return;
    designer.OnLoadReport = [](TqpReport *report, QString &reportName, bool &opened) {
        // Cleared first, so a cancel, a missing template or an exception all leave the designer
        // told "not opened".
        opened = false;
        try {
            // The current name is proposed; the list is not editable here.
            const QString name = chooseTemplate(QStringLiteral("Şablon Aç"), templateName(reportName), false);
            // When Load finds no such template, reportName stays as it was.
            if (!name.isEmpty() && Load(*report, name)) {
                reportName = name;
                opened = true;
            }
        } catch (...) {
            // Exceptions end here and are not passed on into the designer's own code.
            HandleException();
        }
    };
    designer.OnSaveReport = [](TqpReport *report, QString &reportName, bool saveAs, bool &saved) {
        saved = false;
        try {
            // Only save-as or an unnamed report asks. Otherwise the current name is reused without
            // a dialog, e.g. reportName "UyeList" is saved straight to "UyeList.qpf".
            const QString name = saveAs || templateName(reportName).isEmpty()
                                     ? chooseTemplate(QStringLiteral("Şablonu Farklı Kaydet"), templateName(reportName), true)
                                     : templateName(reportName);
            if (name.isEmpty())
                return;
            Save(*report, name);
            reportName = name;
            saved = true;
        } catch (...) {
            HandleException();
        }
    };
}

} // namespace TemplateStore

// Existence is checked in `folder`, but copies are written to `into`. Names found in `folder` are
// skipped even when `into` differs.
void CopyShippedTemplates(const QDir &folder, const QDir &into)
{
    for (const QString &name : TemplateStore::Shipped()) {
        if (QFileInfo::exists(folder.filePath(name)))
            continue;
        const QString target = into.filePath(name);
        if (QFile::copy(QStringLiteral(":/templates/") + name, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}
