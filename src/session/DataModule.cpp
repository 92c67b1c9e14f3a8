#include "session/DataModule.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/BaseSchema.h"
#include "session/SampleData.h"

#include <QDir>
#include <QFileInfo>

namespace quorbit {

namespace {

QString flag(const SharedQuery& q, const char* column)
{
    return q.text(QString::fromLatin1(column)).trimmed();
}

}  // namespace

Tfdatamodulo::Tfdatamodulo(Session& session, Prompt& prompt)
    : qry_companias(m_main, "qry_companias", "SELECT * FROM companias ORDER BY cia_codigo")
    , qryLocalidades(m_main, "qryLocalidades",
                     "SELECT l.* FROM localidades l INNER JOIN usuarios_localidades u "
                     "ON u.cia_codigo = l.cia_codigo AND u.loc_codigo = l.loc_codigo "
                     "WHERE l.cia_codigo = ? AND u.usr_codigo = ? ORDER BY l.loc_codigo")
    , qry_tipos_inventario(m_main, "qry_tipos_inventario",
                           "SELECT * FROM tipos_inventario WHERE cia_codigo = ? ORDER BY tpi_codigo")
    , qryParametros_Inv(m_main, "qryParametros_Inv", "SELECT * FROM parametros_inv WHERE cia_codigo = ?")
    , qryLocalidad(m_main, "qryLocalidad", "SELECT * FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?")
    , qryAlmacenes(m_main, "qryAlmacenes", "SELECT * FROM almacenes WHERE cia_codigo = ? AND alm_codigo = ?")
    , qryUsuariosLocalidad(m_main, "qryUsuariosLocalidad",
                           "SELECT * FROM usuarios_localidades WHERE cia_codigo = ? AND usr_codigo = ? "
                           "AND loc_codigo = ?")
    , qryusuariosalmacen(m_main, "qryusuariosalmacen",
                         "SELECT * FROM usuarios_almacenes WHERE cia_codigo = ? AND usr_codigo = ? "
                         "AND alm_codigo = ?")
    , qryUsuarios(m_main, "qryUsuarios", "SELECT * FROM usuarios WHERE usr_codigo = ? AND usr_estado = 'A'")
    , qrycompaniasusuario(m_main, "qrycompaniasusuario",
                          "SELECT uc.cia_codigo, uc.usr_codigo, c.cia_descripcion FROM usuario_compania uc "
                          "INNER JOIN companias c ON c.cia_codigo = uc.cia_codigo "
                          "WHERE uc.usr_codigo = ? ORDER BY uc.cia_codigo")
    , qryLocalidadesusuario(m_main, "qryLocalidadesusuario",
                            "SELECT ul.*, l.loc_descripcion, l.div_codigo FROM usuarios_localidades ul "
                            "INNER JOIN localidades l ON l.cia_codigo = ul.cia_codigo AND l.loc_codigo = ul.loc_codigo "
                            "WHERE ul.cia_codigo = ? AND ul.usr_codigo = ? ORDER BY ul.loc_codigo")
    , qryusuarios_compania(m_main, "qryusuarios_compania",
                           "SELECT u.* FROM usuarios u INNER JOIN usuario_compania uc ON uc.usr_codigo = u.usr_codigo "
                           "WHERE uc.cia_codigo = ? AND upper(u.usr_estado) = 'A' ORDER BY u.usr_nombre")
    , qryparametros_fac(m_main, "qryparametros_fac", "SELECT * FROM parametros_fac WHERE cia_codigo = ?")
    , m_session(session)
    , m_prompt(prompt)
{
    qry_companias.afterScroll = [this](SharedQuery& q) { companiesAfterScroll(q); };
    qryLocalidades.afterScroll = [this](SharedQuery& q) { locationsAfterScroll(q); };
    qry_tipos_inventario.afterScroll = [this](SharedQuery& q) { inventoryTypesAfterScroll(q); };
    qryLocalidad.afterScroll = [this](SharedQuery& q) { locationAccessCheck(q); };
    qryAlmacenes.afterScroll = [this](SharedQuery& q) { warehouseAccessCheck(q); };
}

Tfdatamodulo::~Tfdatamodulo() = default;

Database& Tfdatamodulo::db()
{
    if (!m_main)
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    return *m_main;
}

Database& Tfdatamodulo::documents()
{
    if (!m_documentsDb)
        m_documentsDb = std::make_unique<Database>();
    if (!m_documentsDb->isOpen()) {
        if (!m_documentsSettings.isConfigured())
            throw DatabaseError(QStringLiteral("La base de datos de documentos no está configurada."));
        m_documentsDb->open(m_documentsSettings);
    }
    return *m_documentsDb;
}

Database* Tfdatamodulo::helpdesk()
{
    const auto settings = ConnectionFromSetting(m_settings.helpdeskConnection);
    if (!settings)
        return nullptr;
    if (!m_helpdeskDb)
        m_helpdeskDb = std::make_unique<Database>();
    if (!m_helpdeskDb->isOpen())
        m_helpdeskDb->open(*settings);
    return m_helpdeskDb.get();
}

bool Tfdatamodulo::DataModuleCreate(const StartupFolders& folders)
{
    Session& s = m_session;
    s.ModuleCode = QStringLiteral("PVTA");
    s.AmountFormat = QStringLiteral("#,0.00");
    s.CostFormat = QStringLiteral("*");
    s.LocationIsSalesPoint = true;
    s.UserIsAdministrator = s.UserFollowUp = s.BackorderAllowed = s.PointOfSaleInvoicing = false;
    s.ExternalCodesFlag = s.InterestTransparentInvoicing = s.LocationIsFinancial = false;
    s.PointOfSaleClosed = s.DownPaymentReturnMode = s.LocationIndicator = false;
    s.AccessCheckEnabled = true;
    s.DownPaymentAmount = s.CreditApplicationPendingAmount = 0;
    s.ExternalCompanyCode.clear();
    s.ExternalLocationCode.clear();
    s.SearchDocumentClass.clear();

    m_fixedFolder = folders.fixedFolder;
    s.ProgramFolder = folders.programFolder;
    s.SettingsFolder = ResolveSettingsFolder(folders.programFolder, folders.fixedFolder);
    m_settings = ProgramSettings::load(s.SettingsFolder);

    ConnectDatabases(true);
    if (!ConnectDatabases(false))
        return false;

    s.LoginDone = false;
    s.DatabaseEngine = EngineName(db().engine());
    try {
        OpenSessionQueries();
    } catch (const UserError& e) {
        m_prompt.error(e.text());
        return false;
    }
    return true;
}

void Tfdatamodulo::AttachMainDatabase(Database& db)
{
    m_ownedMain.reset();
    m_main = &db;
    m_session.DatabaseEngine = EngineName(db.engine());
    m_registry = HasTaxpayerRegistryTable() ? m_main : nullptr;
    m_session.TaxpayerRegistryAvailable = m_registry != nullptr;
    OpenSessionQueries();
}

void Tfdatamodulo::OpenSessionQueries()
{
    qry_companias.close();
    if (m_companyFilter.isEmpty()) {
        qry_companias.setSql(QStringLiteral("SELECT * FROM companias ORDER BY cia_codigo"));
        qry_companias.open();
    } else {
        QStringList marks;
        QVariantList params;
        for (const QString& code : m_companyFilter) {
            marks << QStringLiteral("?");
            params << code;
        }
        qry_companias.setSql(QStringLiteral("SELECT * FROM companias WHERE cia_codigo IN (%1) ORDER BY cia_codigo")
                                 .arg(marks.join(", ")));
        qry_companias.open(params);
    }
    // The companies handler has opened the locations, the inventory types and the
    // cost method of the first company; a single location or type is taken as current.
    if (qryLocalidades.recordCount() == 1)
        locationsAfterScroll(qryLocalidades);
    readCostMethod();
    if (qry_tipos_inventario.recordCount() == 1)
        m_session.CurrentInventoryType = qry_tipos_inventario.text("tpi_codigo");
}

void Tfdatamodulo::SetCompanyFilter(const QStringList& companies)
{
    m_companyFilter = companies;
}

void Tfdatamodulo::ReopenLocations()
{
    qryLocalidades.close();
    qryLocalidades.open({m_session.CurrentCompany, m_session.CurrentUser});
}

void Tfdatamodulo::readCostMethod()
{
    m_session.CostMethod.clear();
    ReopenWithCompany(qryParametros_Inv, m_session.CurrentCompany);
    m_session.CostMethod = qryParametros_Inv.text("par_costo_utilizado");
}

void Tfdatamodulo::companiesAfterScroll(SharedQuery& q)
{
    Session& s = m_session;
    if (q.eof())
        return;
    s.CurrentCompany = q.text("cia_codigo");
    s.CompanyBusinessType = q.text("cia_tipo_empresa").toUpper();
    s.CustomerCodeSequence = q.text("cia_secuencia_clt");
    s.CompanyTaxRate = q.value("cia_itbis").toDouble();
    s.CompanyName = q.text("cia_descripcion");
    s.CompanyCurrency = q.text("mon_codigo");
    s.CompanyIsFinancial = flag(q, "cia_ind_financiera") == "S";
    s.NcfSequencesByCompany = flag(q, "cia_ncf_cialoc").toLower() == "c";
    ReopenLocations();
    ReopenWithCompany(qry_tipos_inventario, s.CurrentCompany);
    if (!qry_tipos_inventario.isEmpty())
        s.CurrentInventoryType = qry_tipos_inventario.rows().first().value("tpi_codigo").toString();
    readCostMethod();
}

void Tfdatamodulo::locationsAfterScroll(SharedQuery& q)
{
    // Always the locations query itself, whichever query moved.
    Session& s = m_session;
    if (q.eof())
        return;
    s.CurrentDivision = q.text("div_codigo");
    s.LocationTemplate = q.value("loc_template").isNull() ? QString() : q.text("loc_template");
    s.CurrentLocation = q.text("loc_codigo");
    s.DefaultWarehouse = q.text("alm_default");
    s.LocationDescription = q.text("loc_descripcion");
    s.LocationPrintType = q.text("loc_tipo_impresion");
    s.LocationIsSalesPoint = s.LocationPrintType.toLower() != "adm";
    s.LocationIndicator = flag(q, "loc_indicador") == "S";
    s.LocationIsFinancial = flag(q, "loc_tipo_financiera") == "S";
    s.LocationIssuesNcf = flag(q, "loc_ind_ncf") == "S";
}

void Tfdatamodulo::inventoryTypesAfterScroll(SharedQuery& q)
{
    if (!q.eof())
        m_session.CurrentInventoryType = q.text("tpi_codigo");
}

bool Tfdatamodulo::CompanyHasUserGroups()
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios_grupo WHERE cia_codigo = ?"),
                       {m_session.CurrentCompany}).toInt() > 0;
}

void Tfdatamodulo::locationAccessCheck(SharedQuery& q)
{
    checkUserAccess(q, QStringLiteral("SELECT loc_codigo FROM usuarios_localidades WHERE cia_codigo = ? "
                                      "AND usr_codigo = ? AND loc_codigo = ?"),
                    QStringLiteral("loc_codigo"),
                    QStringLiteral("Usted no tiene acceso a esta Localidad. Por favor verifique."));
}

void Tfdatamodulo::warehouseAccessCheck(SharedQuery& q)
{
    checkUserAccess(q, QStringLiteral("SELECT alm_codigo FROM usuarios_almacenes WHERE cia_codigo = ? "
                                      "AND usr_codigo = ? AND alm_codigo = ?"),
                    QStringLiteral("alm_codigo"),
                    QStringLiteral("Usted no tiene acceso a este Almacen. Por favor verifique."));
}

void Tfdatamodulo::checkUserAccess(SharedQuery& q, const QString& accessSql, const QString& codeColumn,
                                   const QString& refusal)
{
    // The check applies once per clearing of AccessCheckEnabled: it is on again afterwards.
    const bool check = m_session.AccessCheckEnabled;
    m_session.AccessCheckEnabled = true;
    if (q.eof() || !check || m_session.CurrentUser.trimmed().isEmpty() || !CompanyHasUserGroups())
        return;
    if (!db().row(accessSql, {q.text("cia_codigo"), m_session.CurrentUser, q.text(codeColumn)}).has_value())
        throw UserError(refusal);
}

void Tfdatamodulo::ReopenWithCompany(SharedQuery& query, const QString& company)
{
    query.close();
    query.open({company.trimmed().isEmpty() ? m_session.CurrentCompany : company});
}

QString Tfdatamodulo::CompanyDescription(const QString& company)
{
    return db().scalar(QStringLiteral("SELECT cia_descripcion FROM companias WHERE cia_codigo = ?"), {company})
        .toString();
}

bool Tfdatamodulo::ConnectVendorDatabase()
{
    m_vendorDb.reset();
    const auto settings = ConnectionFromSetting(m_settings.vendorConnection);
    if (!settings)
        return false;
    try {
        auto vendor = std::make_unique<Database>();
        vendor->open(*settings);
        m_vendorDb = std::move(vendor);
        return true;
    } catch (const UserError&) {
        return false;
    }
}

bool Tfdatamodulo::HasTaxpayerRegistryTable()
{
    try {
        return !db().tableColumns(QStringLiteral("identificacion")).isEmpty();
    } catch (const UserError&) {
        return false;
    }
}

bool Tfdatamodulo::openEmbedded(const QString& fixedFolder)
{
    Session& s = m_session;
    const QString folder = QDir(fixedFolder).absolutePath() + '/';
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("quorbit.db");
    const bool fresh = !QFileInfo::exists(path);
    ConnectionSettings main;
    main.engine = Engine::SQLite;
    main.database = path;
    m_ownedMain = std::make_unique<Database>(QStringLiteral("AdoPuntoVenta"));
    try {
        m_ownedMain->open(main);
        if (fresh) {
            CreateBaseSchema(*m_ownedMain);
            SampleOptions options;
            options.certificateFolder = folder + QStringLiteral("ecf/");
            QDir().mkpath(options.certificateFolder);
            CreateSampleData(*m_ownedMain, options);
        }
    } catch (const UserError& e) {
        m_ownedMain.reset();
        if (fresh)
            QFile::remove(path);  // never leave a half-made database behind
        m_prompt.error(QStringLiteral("No se puede abrir la base de datos %1 debido al siguiente mensaje: %2")
                           .arg(path, e.text()));
        return false;
    }
    m_main = m_ownedMain.get();
    s.DbServer.clear();
    s.DbName = path;
    m_documentsSettings = main;
    m_documentsSettings.database = folder + QStringLiteral("quorbit_documento.db");
    return true;
}

bool Tfdatamodulo::ConnectDatabases(bool closeAll)
{
    Session& s = m_session;
    if (closeAll) {
        m_main = nullptr;
        m_ownedMain.reset();
        m_registry = nullptr;
        m_registryDb.reset();
        m_helpdeskDb.reset();
        m_documentsDb.reset();
        return true;
    }

    s.VendorDbAvailable = ConnectVendorDatabase();

    m_main = nullptr;
    m_ownedMain.reset();
    m_documentsDb.reset();
    std::optional<ConnectionFile> file;
    try {
        file = ReadConnectionFile(s.SettingsFolder, m_settings);
    } catch (const UserError& e) {
        m_prompt.error(QStringLiteral("No se puede refrescar la conexion (korvelssl.txt) debido al siguiente mensaje: ")
                       + e.text());
        return false;
    }

    if (!file) {
        // No connection file here nor in the program's folder: the embedded database.
        if (!openEmbedded(m_fixedFolder.isEmpty() ? s.SettingsFolder : m_fixedFolder))
            return false;
    } else {
        s.DbServer = file->server;
        s.DbInstance = file->instance;
        s.DbName = file->database;
        s.DbUser = file->user;
        s.DbPassword = file->password;
        try {
            s.ConnectionTemplate = ReadConnectionTemplate(s.SettingsFolder);
            m_documentsSettings = ConnectionFromTemplate(s.ConnectionTemplate, s.DbServer,
                                                         s.DbName + QStringLiteral("_documento"), s.DbUser,
                                                         s.DbPassword);
            const ConnectionSettings main =
                ConnectionFromTemplate(s.ConnectionTemplate, s.DbServer, s.DbName, s.DbUser, s.DbPassword);
            m_ownedMain = std::make_unique<Database>(QStringLiteral("AdoPuntoVenta"));
            m_ownedMain->open(main);
            m_main = m_ownedMain.get();
        } catch (const UserError& e) {
            m_ownedMain.reset();
            m_prompt.error(
                QStringLiteral("No se puede refrescar la conexion (quorbit.txt) debido al siguiente mensaje: ") + e.text());
            return false;
        }
    }

    // Taxpayer registry: the main database when it has the table, otherwise the
    // configured registry database when the vendor's services answer.
    m_registry = nullptr;
    m_registryDb.reset();
    if (HasTaxpayerRegistryTable()) {
        s.TaxpayerRegistryAvailable = true;
        m_registry = m_main;
    } else if (s.VendorDbAvailable) {
        try {
            const auto settings = ConnectionFromSetting(m_settings.registryConnection);
            if (!settings)
                throw UserError(QStringLiteral("la conexión del registro de contribuyentes no está configurada."));
            m_registryDb = std::make_unique<Database>(QStringLiteral("DBConnectionDGII"));
            m_registryDb->open(*settings);
            m_registry = m_registryDb.get();
            s.TaxpayerRegistryAvailable = true;
        } catch (const UserError& e) {
            m_registryDb.reset();
            s.TaxpayerRegistryAvailable = false;
            m_prompt.error(QStringLiteral("No se puede refrescar la conexion (dgii.txt) debido al siguiente mensaje: ")
                           + e.text());
        }
    } else {
        s.TaxpayerRegistryAvailable = false;
    }
    return true;
}

void Tfdatamodulo::LeaveSystem()
{
    m_helpdeskDb.reset();
    m_session.Leaving = true;
    LogProcess(*this, QStringLiteral("salidadelsistema"), QStringLiteral("erp"), QStringLiteral("0"),
               m_session.CompanyName + QStringLiteral(" | ") + m_session.LocationDescription, false);
    ConnectDatabases(true);
    if (onTerminate)
        onTerminate();
}

}  // namespace quorbit
