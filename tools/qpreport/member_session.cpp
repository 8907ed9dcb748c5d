#include "member_session.h"

#include "data_source.h"
#include "db_error.h"
#include "dues_ledger.h"
#include "member_store.h"
#include "register_upgrade.h"
#include "report/expr/data_access.h"
#include "report/expr/expr_globals.h"
#include "report/expr/variables.h"
#include "report/expr/dictionary_category.h"
#include "report/expr/report_dataset.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "table.h"

#include <QDate>

TMemberSession::TMemberSession(const QString &folder)
{
    // Printing never writes, so an older register is not upgraded here.
    RegisterUpgrade::CheckNotNewer(folder);
    if (const int version = MemberStore::RegisterVersion(folder); version < MemberStore::kSchemaVersion)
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
    Table2->setMasterSource(DataSource1);
    DataSource2 = new TDataSource(&Form);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource2->setDataSet(Table2);
    qpDBDataSet2 = new TqpDBDataSet(&Form);
    qpDBDataSet2->setObjectName(QStringLiteral("qpDBDataSet2"));
    qpDBDataSet2->setDataSource(DataSource2);
    qpDBDataSet2->CloseDataSource = true;
    Table3 = new TTable(&Form);
    Table3->setObjectName(QStringLiteral("Table3"));
    Table3->DatabaseName = folder;
    Table3->TableName = QStringLiteral("Uye.db");
    Table3->ReadOnly = true;
    MemberStore::ConfigureTable(*Table3);
    DataSource3 = new TDataSource(&Form);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    DataSource3->setDataSet(Table3);
    qpDBDataSet3 = new TqpDBDataSet(&Form);
    qpDBDataSet3->setObjectName(QStringLiteral("qpDBDataSet3"));
    qpDBDataSet3->setDataSource(DataSource3);
    qpDBDataSet3->CloseDataSource = true;
    Table4 = new TTable(&Form);
    Table4->setObjectName(QStringLiteral("Table4"));
    Table4->DatabaseName = folder;
    Table4->TableName = QStringLiteral("Makbuz.db");
    Table4->ReadOnly = true;
    DataSource4 = new TDataSource(&Form);
    DataSource4->setObjectName(QStringLiteral("DataSource4"));
    DataSource4->setDataSet(Table4);
    qpDBDataSet4 = new TqpDBDataSet(&Form);
    qpDBDataSet4->setObjectName(QStringLiteral("qpDBDataSet4"));
    qpDBDataSet4->setDataSource(DataSource4);
    qpDBDataSet4->CloseDataSource = true;
    // The debtors of today and their open years.
    Table5 = new TTable(&Form);
    Table5->setObjectName(QStringLiteral("Table5"));
    Table5->DatabaseName = folder;
    Table5->TableName = QStringLiteral("Uye.db");
    Table5->ReadOnly = true;
    MemberStore::ConfigureTable(*Table5);
    Table5->setRecordFilter(DuesLedger::DebtorFilter(Table5, QDate::currentDate()));
    DataSource5 = new TDataSource(&Form);
    DataSource5->setObjectName(QStringLiteral("DataSource5"));
    DataSource5->setDataSet(Table5);
    qpDBDataSet5 = new TqpDBDataSet(&Form);
    qpDBDataSet5->setObjectName(QStringLiteral("qpDBDataSet5"));
    qpDBDataSet5->setDataSource(DataSource5);
    qpDBDataSet5->CloseDataSource = true;
    Table6 = new TTable(&Form);
    Table6->setObjectName(QStringLiteral("Table6"));
    Table6->DatabaseName = folder;
    Table6->TableName = QStringLiteral("Aidat.db");
    Table6->ReadOnly = true;
    Table6->IndexFieldNames = QStringLiteral("KayitNo");
    Table6->MasterFields = QStringLiteral("KayitNo");
    Table6->setMasterSource(DataSource5);
    Table6->setRecordFilter(DuesLedger::OpenRowFilter(Table6));
    DataSource6 = new TDataSource(&Form);
    DataSource6->setObjectName(QStringLiteral("DataSource6"));
    DataSource6->setDataSet(Table6);
    qpDBDataSet6 = new TqpDBDataSet(&Form);
    qpDBDataSet6->setObjectName(QStringLiteral("qpDBDataSet6"));
    qpDBDataSet6->setDataSource(DataSource6);
    qpDBDataSet6->CloseDataSource = true;
    Association.setObjectName(QStringLiteral("DernekBilgileri1"));
    auto *association = new TTable(&Association);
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
    const auto box = qpReportUi.ErrorBox;
    qpReportUi.ErrorBox = [&error](const QString &text, const QString &) { error = text; };
    bool ok = qpReport1->LoadFromFile(templateFile);
    qpAddDictionaryCategory(qpReport1->Dictionary, QLatin1String(MemberStore::kAssociationCategory),
                            MemberStore::AssociationVariables());
    ok = ok && qpReport1->PrepareReport();
    qpReportUi.ErrorBox = box;
    if (!error.isEmpty())
        return error;
    return ok ? QString() : QStringLiteral("%1 was not prepared").arg(templateFile);
}

void SetYearCounts(const TDataSet &members, int year)
{
    for (const auto &[name, count] : MemberStore::YearCounts(
             members.StoredValues({QStringLiteral("Cinsiyeti"), QStringLiteral("GirisTarihi"), QStringLiteral("CikisTarihi"),
                                   QStringLiteral("CikisNedeni")}),
             year))
        qpVariables->SetVariable(name, Variant(count));
}
