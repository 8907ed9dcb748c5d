/*
 * Builds, without windows, the named components a membership template binds to, and prepares a
 * template over them. versionOf first rejects a register that is older or newer than this program.
 * For a folder it reads the version directly; for a server address it uses a named connection that
 * is closed on every path. The constructor opens the member cursor, sets the current year's counts
 * as report variables, and links the dues table to the member. It then adds the whole member
 * table, the dues tables and the association table, and registers both containers so templates
 * resolve names. Prepare turns the report's error box into a returned string.
 */
#include "member_session.h"

#include "data_source.h"
#include "db_error.h"
#include "dues_tables.h"
#include "member_store.h"
#include "register_location.h"
#include "register_upgrade.h"
#include "report/expr/data_access.h"
#include "report/expr/expr_globals.h"
#include "report/expr/variables.h"
#include "report/expr/dictionary_category.h"
#include "report/expr/report_dataset.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "server_connection.h"
#include "server_schema.h"
#include "table.h"

#include <QDate>

namespace {

// The version of the register in a folder or on a server; raises for one
// written by a newer program.
int versionOf(const QString &where)
{
    // A folder is first checked for a register written by a newer program, and only then is its
    // version read.
    if (!RegisterLocation::IsServer(where)) {
        RegisterUpgrade::CheckNotNewer(where);
        return MemberStore::RegisterVersion(where);
    }
    const QString connection = QStringLiteral("qpreport-surum");
    int version = 0;
    // A failure anywhere closes the named connection before rethrowing; on success it is closed
    // after the version is read.
    try {
        QSqlDatabase db = ServerConnection::Open(where, connection);
        // An empty schema counts as no register at all and is raised before any version check.
        if (ServerSchema::IsEmpty(db))
            throw EDatabaseError(QStringLiteral("%1 içinde kayıt defteri yok.").arg(RegisterLocation::Display(where)));
        ServerSchema::CheckNotNewer(db);
        version = ServerSchema::Version(db);
    } catch (...) {
        ServerConnection::Close(connection);
        throw;
    }
    ServerConnection::Close(connection);
    return version;
}

} // namespace

TMemberSession::TMemberSession(const QString &folder)
{
    // Printing never writes, so an older register is not upgraded here.
    if (const int version = versionOf(folder); version < MemberStore::kSchemaVersion)
        throw EDatabaseError(QStringLiteral("Kayıt defteri eski bir sürümde (sürüm %1); önce Zelvan ile açın, açılırken "
                                            "yükseltilir: %2")
                                 .arg(version)
                                 .arg(folder));
    Form.setObjectName(QStringLiteral("UyeKayitForm1"));
    Table1 = new TTable(&Form);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->DatabaseName = folder;
    Table1->TableName = QStringLiteral("Uye.db");
    Table1->ReadOnly = true; // printing never writes
    MemberStore::ConfigureTable(*Table1);
    // Only Table1 is opened here: SetYearCounts reads its stored values next, and it is the
    // report's main data set.
    Table1->Open();
    // The member counts template counts the current year.
    SetYearCounts(*Table1, QDate::currentDate().year());
    DataSource1 = new TDataSource(&Form);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);
    qpDBDataSet1 = new TqpDBDataSet(&Form);
    qpDBDataSet1->setObjectName(QStringLiteral("qpDBDataSet1"));
    qpDBDataSet1->setDataSource(DataSource1);
    Table2 = new TTable(&Form);
    Table2->setObjectName(QStringLiteral("Table2"));
    Table2->DatabaseName = folder;
    Table2->TableName = QStringLiteral("Aidat.db");
    Table2->ReadOnly = true;
    Table2->IndexFieldNames = QStringLiteral("KayitNo");
    Table2->MasterFields = QStringLiteral("KayitNo");
    // Table2 follows Table1's current record through KayitNo, the same way Table6 follows Table5.
    Table2->setMasterSource(DataSource1);
    DataSource2 = new TDataSource(&Form);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource2->setDataSet(Table2);
    qpDBDataSet2 = new TqpDBDataSet(&Form);
    qpDBDataSet2->setObjectName(QStringLiteral("qpDBDataSet2"));
    qpDBDataSet2->setDataSource(DataSource2);
    // CloseDataSource is set on the dues and whole-member data sets, but not on qpDBDataSet1.
    qpDBDataSet2->CloseDataSource = true;
    Table3 = new TTable(&Form);
    Table3->setObjectName(QStringLiteral("Table3"));
    Table3->DatabaseName = folder;
    Table3->TableName = QStringLiteral("Uye.db");
    Table3->ReadOnly = true;
    // This is a second cursor over Uye.db, so walking the register book does not move Table1.
    MemberStore::ConfigureTable(*Table3);
    DataSource3 = new TDataSource(&Form);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    DataSource3->setDataSet(Table3);
    qpDBDataSet3 = new TqpDBDataSet(&Form);
    qpDBDataSet3->setObjectName(QStringLiteral("qpDBDataSet3"));
    qpDBDataSet3->setDataSource(DataSource3);
    qpDBDataSet3->CloseDataSource = true;
    // The receipts, and the debtors of today with their open years.
    Dues = new TDuesTables(&Form, folder);
    Association.setObjectName(QStringLiteral("DernekBilgileri1"));
    auto *association = new TTable(&Association);
    // This shares the name Table1 with the member cursor, but it lives under the other container,
    // so each name is looked up within its own owner.
    association->setObjectName(QStringLiteral("Table1"));
    association->DatabaseName = folder;
    association->TableName = QStringLiteral("Dernek.db");
    association->ReadOnly = true;
    association->Open();
    qpReport1 = new TqpReport(&Form);
    qpReport1->setObjectName(QStringLiteral("qpReport1"));
    qpReport1->Dataset = qpDBDataSet1;
    qpReport1->Title = QStringLiteral("Üye Formu");
    qpReport1->ShowProgress = false;
    // Both containers are registered only after all their components exist; the destructor
    // unregisters them in reverse order.
    qpRegisterContainer(&Form);
    qpRegisterContainer(&Association);
}

TMemberSession::~TMemberSession()
{
    qpUnregisterContainer(&Association);
    qpUnregisterContainer(&Form);
}

QString TMemberSession::Prepare(const QString &templateFile)
{
    // Loading and building report errors through the report's message box;
    // here they become the text returned.
    QString error;
    // The previous handler is saved and put back below, so the capture of the local error string
    // does not outlive this call.
    const auto box = qpReportUi.ErrorBox;
    qpReportUi.ErrorBox = [&error](const QString &text, const QString &) { error = text; };
    // The association category is added even when loading fails, and preparing is attempted only
    // when the load succeeded.
    bool ok = qpReport1->LoadFromFile(templateFile);
    qpAddDictionaryCategory(qpReport1->Dictionary, QLatin1String(MemberStore::kAssociationCategory),
                            MemberStore::AssociationVariables());
    ok = ok && qpReport1->PrepareReport();
    qpReportUi.ErrorBox = box;
    // A captured message takes priority; e.g. a successful load followed by a prepare that returns
    // false with no message gives "FILE was not prepared".
    if (!error.isEmpty())
        return error;
    return ok ? QString() : QStringLiteral("%1 was not prepared").arg(templateFile);
}

void SetYearCounts(const TDataSet &members, int year)
{
    // YearCounts receives the four stored columns and the year and yields name and count pairs,
    // each set as a free variable that overwrites any earlier value.
    for (const auto &[name, count] : MemberStore::YearCounts(
             members.StoredValues({QStringLiteral("Cinsiyeti"), QStringLiteral("GirisTarihi"), QStringLiteral("CikisTarihi"),
                                   QStringLiteral("CikisNedeni")}),
             year))
        qpVariables->SetVariable(name, Variant(count));
}
