/*
 * Holds the program's database connections and keeps the session in step with the shared queries.
 * DataModuleCreate sets the session's starting values, loads the settings, connects and opens the
 * queries; AttachMainDatabase instead works on a database handed to it. Moving in the companies
 * query sets the current company and reopens what depends on it, while the single-location and
 * single-warehouse queries test the user's access. ConnectDatabases makes the main and registry
 * connections; the documents and helpdesk ones are opened when first asked for.
 */
#include "session/DataModule.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/EmbeddedDatabase.h"

#include <QDir>
#include <QFile>

namespace quorbit {

// The queries are set up before there is a connection: m_main gets its database later, from
// ConnectDatabases or AttachMainDatabase, and the queries can be opened only after that.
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
    // A move in qry_companias starts a chain: its handler reopens the locations, the inventory
    // types and the cost parameters for the new company. The handlers capture this, so the module
    // must stay at its address while the queries are in use.
    qry_companias.afterScroll = [this](SharedQuery& q) { companiesAfterScroll(q); };
    qryLocalidades.afterScroll = [this](SharedQuery& q) { locationsAfterScroll(q); };
    qry_tipos_inventario.afterScroll = [this](SharedQuery& q) { inventoryTypesAfterScroll(q); };
    qryLocalidad.afterScroll = [this](SharedQuery& q) { locationAccessCheck(q); };
    qryAlmacenes.afterScroll = [this](SharedQuery& q) { warehouseAccessCheck(q); };
}

Tfdatamodulo::~Tfdatamodulo() = default;

Database& Tfdatamodulo::db()
{
    // Between closing and reconnecting m_main is null; callers then get an exception instead of a
    // null reference.
    if (!m_main)
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    return *m_main;
}

Database& Tfdatamodulo::documents()
{
    // An attached documents database takes precedence over the configured one and is neither
    // opened nor replaced here.
    if (m_attachedDocuments)
        return *m_attachedDocuments;
    if (!m_documentsDb)
        m_documentsDb = std::make_unique<Database>();
    if (!m_documentsDb->isOpen()) {
        // The settings matter only while the connection is closed. ConnectDatabases fills them in,
        // so this call has to come after it unless a documents database is attached.
        if (!m_documentsSettings.isConfigured())
            throw DatabaseError(QStringLiteral("La base de datos de documentos no está configurada."));
        m_documentsDb->open(m_documentsSettings);
    }
    return *m_documentsDb;
}

Database* Tfdatamodulo::helpdesk()
{
    const auto settings = ConnectionFromSetting(m_settings.helpdeskConnection,
                                                m_settings.originOf(QStringLiteral("vendor/helpdesk_connection")));
    // Null tells the caller that no helpdesk is configured. A connection that is configured but
    // fails to open is not caught here; its exception goes on to the caller.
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
    // The session gets its starting values before anything can fail, so an early return does not
    // leave flags or amounts of a previous start behind.
    Session& s = m_session;
    s.ModuleCode = QStringLiteral("PVTA");
    s.AmountFormat = QStringLiteral("#,0.00");
    s.CostFormat = QStringLiteral("*");
    s.LocationIsSalesPoint = true;
    s.UserIsAdministrator = s.UserFollowUp = s.BackorderAllowed = s.PointOfSaleInvoicing = false;
    s.ExternalCodesFlag = s.InterestTransparentInvoicing = s.LocationIsFinancial = false;
    s.PointOfSaleClosed = s.DownPaymentReturnMode = s.LocationIndicator = false;
    s.AccessCheckEnabled = true;
    s.DownPaymentAmount = s.CreditApplicationPendingAmount = Money();
    s.ExternalCompanyCode.clear();
    s.ExternalLocationCode.clear();
    s.SearchDocumentClass.clear();

    m_fixedFolder = folders.fixedFolder;
    s.ProgramFolder = folders.programFolder;
    // This folder must be settled first: the settings are loaded from it just below, and
    // ConnectDatabases looks there for the connection file and template.
    s.SettingsFolder = ResolveSettingsFolder(folders.programFolder, folders.fixedFolder);
    try {
        m_settings = ProgramSettings::load(s.SettingsFolder);
    } catch (const UserError& e) {
        m_prompt.error(e.text());
        return false;
    }

    // The first call drops connections left from an earlier start and can only return true, so its
    // result is not tested. The second one connects, and its failure ends the start.
    ConnectDatabases(true);
    if (!ConnectDatabases(false))
        return false;

    s.LoginDone = false;
    s.DatabaseEngine = EngineName(db().engine());
    try {
        // The queries fill in the session's company, location and inventory type, so they need the
        // open main database; an error here also ends the start.
        OpenSessionQueries();
    } catch (const UserError& e) {
        m_prompt.error(e.text());
        return false;
    }
    return true;
}

void Tfdatamodulo::AttachMainDatabase(Database& db)
{
    // The module releases its own main database and keeps just the address of the caller's, which
    // must outlive its use here.
    m_ownedMain.reset();
    m_main = &db;
    m_session.DatabaseEngine = EngineName(db.engine());
    // This test reads through db(), so m_main has to be set already. A registry found here is the
    // main database itself, and the flag in the session follows the pointer.
    m_registry = HasTaxpayerRegistryTable() ? m_main : nullptr;
    m_session.TaxpayerRegistryAvailable = m_registry != nullptr;
    OpenSessionQueries();
}

void Tfdatamodulo::OpenSessionQueries()
{
    qry_companias.close();
    if (m_companyFilter.isEmpty()) {
        // The plain statement is set again because an earlier opening may have left the filtered
        // one in the query.
        qry_companias.setSql(QStringLiteral("SELECT * FROM companias ORDER BY cia_codigo"));
        qry_companias.open();
    } else {
        QStringList marks;
        QVariantList params;
        // One mark and one value are added per code, in the same order: a filter of 01 and 02
        // gives IN (?, ?) with those two codes bound.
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
    // Read again here, after the handlers, from the company that is now current.
    readCostMethod();
    if (qry_tipos_inventario.recordCount() == 1)
        m_session.CurrentInventoryType = qry_tipos_inventario.text("tpi_codigo");
}

void Tfdatamodulo::SetCompanyFilter(const QStringList& companies)
{
    // The list takes effect at the next OpenSessionQueries; an empty list means all companies.
    m_companyFilter = companies;
}

void Tfdatamodulo::ReopenLocations()
{
    // Company and user are bound when the query opens, so it must be reopened whenever either
    // changes. It lists the locations that usuarios_localidades gives this user.
    qryLocalidades.close();
    qryLocalidades.open({m_session.CurrentCompany, m_session.CurrentUser});
}

void Tfdatamodulo::readCostMethod()
{
    // Cleared before the query runs, so that an error in reopening it does not leave the previous
    // company's method in force.
    m_session.CostMethod.clear();
    ReopenWithCompany(qryParametros_Inv, m_session.CurrentCompany);
    m_session.CostMethod = qryParametros_Inv.text("par_costo_utilizado");
}

void Tfdatamodulo::companiesAfterScroll(SharedQuery& q)
{
    Session& s = m_session;
    // Past the last row there is no company to read, so the session keeps the one it has.
    if (q.eof())
        return;
    s.CurrentCompany = q.text("cia_codigo");
    s.CompanyBusinessType = q.text("cia_tipo_empresa").toUpper();
    s.CustomerCodeSequence = q.text("cia_secuencia_clt");
    s.CompanyTaxRate = q.row().number("cia_itbis");
    s.CompanyName = q.text("cia_descripcion");
    s.CompanyCurrency = q.text("mon_codigo");
    s.CompanyIsFinancial = q.flag("cia_ind_financiera");
    // Only the letter c, in either case and with blanks around it ignored, selects sequences by
    // company.
    s.NcfSequencesByCompany = q.text("cia_ncf_cialoc").trimmed().toLower() == "c";
    // CurrentCompany must be set by now: ReopenLocations takes the company from the session, not
    // from a parameter.
    ReopenLocations();
    ReopenWithCompany(qry_tipos_inventario, s.CurrentCompany);
    // The query is ordered by tpi_codigo, so the first row is the company's lowest type code.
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
    // A null template is stored as an empty string.
    s.LocationTemplate = q.value("loc_template").isNull() ? QString() : q.text("loc_template");
    s.CurrentLocation = q.text("loc_codigo");
    s.DefaultWarehouse = q.text("alm_default");
    s.LocationDescription = q.text("loc_descripcion");
    s.LocationPrintType = q.text("loc_tipo_impresion");
    // Every print type other than adm, an empty one included, makes the location a sales point;
    // ADM and adm count alike.
    s.LocationIsSalesPoint = s.LocationPrintType.toLower() != "adm";
    s.LocationIndicator = q.flag("loc_indicador");
    s.LocationIsFinancial = q.flag("loc_tipo_financiera");
    s.LocationIssuesNcf = q.flag("loc_ind_ncf");
}

void Tfdatamodulo::inventoryTypesAfterScroll(SharedQuery& q)
{
    // At the end of the rows the current type is kept, so running off the list does not blank it.
    if (!q.eof())
        m_session.CurrentInventoryType = q.text("tpi_codigo");
}

bool Tfdatamodulo::CompanyHasUserGroups()
{
    // One row in usuarios_grupo is enough to turn on the location and warehouse checks for the
    // company; without one, checkUserAccess lets everybody through.
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios_grupo WHERE cia_codigo = ?"),
                       {m_session.CurrentCompany}).toInt() > 0;
}

void Tfdatamodulo::locationAccessCheck(SharedQuery& q)
{
    // The three placeholders are filled by checkUserAccess in the order company, user, code;
    // loc_codigo names the column of the moved row that supplies the code.
    checkUserAccess(q, QStringLiteral("SELECT loc_codigo FROM usuarios_localidades WHERE cia_codigo = ? "
                                      "AND usr_codigo = ? AND loc_codigo = ?"),
                    QStringLiteral("loc_codigo"),
                    QStringLiteral("Usted no tiene acceso a esta Localidad. Por favor verifique."));
}

void Tfdatamodulo::warehouseAccessCheck(SharedQuery& q)
{
    // Same order of placeholders as for locations, with the warehouse code taken from alm_codigo.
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
    // Switched back on before any return or throw, so that a caller who cleared the flag skips
    // exactly one check, even if that move found no row.
    m_session.AccessCheckEnabled = true;
    // CompanyHasUserGroups comes last because it queries the database; the tests before it often
    // make that unnecessary. A blank user is not checked.
    if (q.eof() || !check || m_session.CurrentUser.trimmed().isEmpty() || !CompanyHasUserGroups())
        return;
    // The company comes from the row found, not from the session, so access is judged where the
    // location or warehouse belongs.
    if (!db().row(accessSql, {q.text("cia_codigo"), m_session.CurrentUser, q.text(codeColumn)}).has_value())
        throw UserError(refusal);
}

void Tfdatamodulo::ReopenWithCompany(SharedQuery& query, const QString& company)
{
    // A blank company stands for the session's current one. The query must have the company as its
    // only placeholder.
    query.close();
    query.open({company.trimmed().isEmpty() ? m_session.CurrentCompany : company});
}

QString Tfdatamodulo::CompanyDescription(const QString& company)
{
    // Asked directly of the table: moving qry_companias to that company would change the session's
    // current company.
    return db().scalar(QStringLiteral("SELECT cia_descripcion FROM companias WHERE cia_codigo = ?"), {company})
        .toString();
}

bool Tfdatamodulo::ConnectVendorDatabase()
{
    // The old connection is dropped first, so after a failure the module holds none.
    m_vendorDb.reset();
    try {
        const auto settings = ConnectionFromSetting(m_settings.vendorConnection,
                                                    m_settings.originOf(QStringLiteral("vendor/central_connection")));
        if (!settings)
            return false;
        auto vendor = std::make_unique<Database>();
        vendor->open(*settings);
        // The member receives the connection only once it is open; if open() throws, the local
        // pointer frees it.
        m_vendorDb = std::move(vendor);
        return true;
    } catch (const UserError&) {
        // A failure is reported by the result alone, without a message: the program can run
        // without this connection.
        return false;
    }
}

bool Tfdatamodulo::HasTaxpayerRegistryTable()
{
    try {
        // The table counts as present when it has columns. An error while asking counts as absent,
        // which sends ConnectDatabases on to the configured registry.
        return !db().tableColumns(QStringLiteral("identificacion")).isEmpty();
    } catch (const UserError&) {
        return false;
    }
}

bool Tfdatamodulo::openEmbedded(const QString& fixedFolder)
{
    Session& s = m_session;
    // Made absolute and closed with a slash because the documents file name is appended directly:
    // a folder /data gives /data/quorbit_documento.db.
    const QString folder = QDir(fixedFolder).absolutePath() + '/';
    m_ownedMain = std::make_unique<Database>(QStringLiteral("AdoPuntoVenta"));
    try {
        OpenEmbeddedDatabase(*m_ownedMain, folder);
    } catch (const UserError& e) {
        m_ownedMain.reset();
        m_prompt.error(e.text());
        return false;
    }
    m_main = m_ownedMain.get();
    s.DbName = EmbeddedDatabasePath(folder);
    // The documents database shares the main one's settings except for the file, so these are
    // copied after the main one is open.
    m_documentsSettings = m_ownedMain->settings();
    m_documentsSettings.database = folder + QStringLiteral("quorbit_documento.db");
    // The documents database is opened on first use; made here (empty, which SQLite
    // takes for a new database) so that it too is readable by its owner alone.
    QFile documents(m_documentsSettings.database);
    // NewOnly makes the open fail when the file already exists, so existing documents are not
    // truncated and their permissions stay as they are.
    if (documents.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        documents.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool Tfdatamodulo::ConnectDatabases(bool closeAll)
{
    Session& s = m_session;
    if (closeAll) {
        // The plain pointers are cleared before the objects they may point to are destroyed, so
        // neither m_main nor m_registry is left dangling.
        m_main = nullptr;
        m_ownedMain.reset();
        m_registry = nullptr;
        m_registryDb.reset();
        m_helpdeskDb.reset();
        m_documentsDb.reset();
        return true;
    }

    // Tried before the rest because its result decides below whether the separate registry is
    // attempted; its failure does not stop the connecting.
    s.VendorDbAvailable = ConnectVendorDatabase();

    m_main = nullptr;
    m_ownedMain.reset();
    // Dropped so that the next call of documents() opens it with the settings found below and not
    // with the old ones.
    m_documentsDb.reset();
    std::optional<ConnectionFile> file;
    try {
        // The two outcomes differ: no file gives an empty result and leads to the embedded
        // database, while an error gives a message and stops the connecting.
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
        // The connection values stay here, in the data module: the session that every
        // window sees holds no password nor connection template.
        s.DbName = file->database;
        try {
            const QString templ = ReadConnectionTemplate(s.SettingsFolder);
            const SettingOrigin templateOrigin = ConnectionTemplateOrigin(s.SettingsFolder);
            // Both connections come from the same template and file, the documents one with the
            // suffix _documento. It is only prepared here and opened on first use.
            m_documentsSettings = ConnectionFromTemplate(templ, templateOrigin, *file, QStringLiteral("_documento"));
            const ConnectionSettings main = ConnectionFromTemplate(templ, templateOrigin, *file);
            m_ownedMain = std::make_unique<Database>(QStringLiteral("AdoPuntoVenta"));
            m_ownedMain->open(main);
            // Set after open() has succeeded, so db() does not hand out a connection that failed.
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
            const auto settings = ConnectionFromSetting(
                m_settings.registryConnection, m_settings.originOf(QStringLiteral("vendor/registry_connection")));
            // Thrown to reach the handler below, so that a missing setting is reported in the same
            // way as a failed connection.
            if (!settings)
                throw UserError(QStringLiteral("la conexión del registro de contribuyentes no está configurada."));
            m_registryDb = std::make_unique<Database>(QStringLiteral("DBConnectionDGII"));
            m_registryDb->open(*settings);
            m_registry = m_registryDb.get();
            s.TaxpayerRegistryAvailable = true;
        } catch (const UserError& e) {
            // Unlike an error in the main connection, this one does not end the start: the method
            // still returns true, and RNC checks go by length alone.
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

void Tfdatamodulo::CloseAndTerminate()
{
    // The connections are closed before the callback runs, so onTerminate must not use db().
    // Without a callback the method just closes them.
    ConnectDatabases(true);
    if (onTerminate)
        onTerminate();
}

}  // namespace quorbit
