#pragma once

#include "platform/Database.h"
#include "session/AuditLog.h"
#include "session/Session.h"
#include "session/SessionContext.h"
#include "session/Settings.h"
#include "session/SharedQuery.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace quorbit {

class Prompt;

struct StartupFolders {
    QString programFolder;  // folder of the executable
    QString fixedFolder;    // FixedFolder()
};

// The data module: owns the database connections and the shared queries, and keeps
// the session in step with the company, location and inventory type its queries
// stand on. Business routines take it to reach the session, the main database and
// the prompt.
class Tfdatamodulo {
public:
    Tfdatamodulo(Session& session, Prompt& prompt);
    ~Tfdatamodulo();
    Tfdatamodulo(const Tfdatamodulo&) = delete;
    Tfdatamodulo& operator=(const Tfdatamodulo&) = delete;

    Session& session() { return m_session; }
    Prompt& prompt() { return m_prompt; }
    // The main database, the session and the prompt, for the routines that take them.
    SessionContext context() { return {db(), m_session, m_prompt, &m_audit}; }
    // Routines that take a SessionContext accept the data module itself.
    operator SessionContext() { return context(); }
    const ProgramSettings& settings() const { return m_settings; }
    void setSettings(const ProgramSettings& settings) { m_settings = settings; }

    // The main business database (AdoPuntoVenta): every write and every transaction.
    Database& db();
    bool hasMainDatabase() const { return m_main != nullptr && m_main->isOpen(); }
    // The companion documents database (dbDocumentos), opened on first use.
    Database& documents();
    // Uses an open database as the documents connection (tests, tools).
    void AttachDocumentsDatabase(Database& db) { m_attachedDocuments = &db; }
    // Taxpayer registry (DBConnectionDGII): the main database when it has the table.
    Database* registry() { return m_registry; }
    // Vendor's central database (adoKORVEL), when configured and answering.
    Database* vendor() { return m_vendorDb && m_vendorDb->isOpen() ? m_vendorDb.get() : nullptr; }
    // Vendor's support desk (dbhelpdesk), opened on first use; nullptr when not configured.
    Database* helpdesk();

    // Start-up: fixes the settings folder, connects and opens the session queries.
    // False when the main database could not be opened; the message has been shown.
    bool DataModuleCreate(const StartupFolders& folders);
    // Uses an open database as the main connection (tests, tools) and opens the
    // session queries as start-up does.
    void AttachMainDatabase(Database& db);

    // closeAll: close every connection. Otherwise (re)build and open them; false when
    // the main database could not be opened (message shown).
    bool ConnectDatabases(bool closeAll);
    bool ConnectVendorDatabase();
    bool HasTaxpayerRegistryTable();

    // Closes every connection and tells the application to end (LeaveSystem's last step).
    void CloseAndTerminate();
    std::function<void()> onTerminate;

    // Scrambling with the configured key.
    QString EncodePassword(const QString& text) const { return ScrambleText(text, m_settings.scrambleKey); }
    QString DecodeSettingText(const QString& text) const { return ScrambleText(text, m_settings.scrambleKey); }

    void ReopenWithCompany(SharedQuery& query, const QString& company);
    QString CompanyDescription(const QString& company);
    bool CompanyHasUserGroups();

    // Limits qry_companias to these companies (the login's filter); empty: all.
    void SetCompanyFilter(const QStringList& companies);

    // Shared queries whose handlers keep the session.
    SharedQuery qry_companias;
    SharedQuery qryLocalidades;
    SharedQuery qry_tipos_inventario;
    SharedQuery qryParametros_Inv;
    SharedQuery qryLocalidad;
    SharedQuery qryAlmacenes;
    SharedQuery qryUsuariosLocalidad;
    SharedQuery qryusuariosalmacen;
    SharedQuery qryUsuarios;
    SharedQuery qrycompaniasusuario;
    SharedQuery qryLocalidadesusuario;
    SharedQuery qryusuarios_compania;
    SharedQuery qryparametros_fac;

    // The session queries of start-up, in their order: companies, locations of the
    // user, inventory parameters, inventory types.
    void OpenSessionQueries();
    void ReopenLocations();

private:
    void companiesAfterScroll(SharedQuery& q);
    void locationsAfterScroll(SharedQuery& q);
    void inventoryTypesAfterScroll(SharedQuery& q);
    void locationAccessCheck(SharedQuery& q);
    void warehouseAccessCheck(SharedQuery& q);
    void checkUserAccess(SharedQuery& q, const QString& accessSql, const QString& codeColumn, const QString& refusal);
    void readCostMethod();
    bool openEmbedded(const QString& fixedFolder);

    Session& m_session;
    Prompt& m_prompt;
    AuditService m_audit{[this] { return helpdesk(); }};
    ProgramSettings m_settings;
    QString m_fixedFolder;
    Database* m_main = nullptr;                 // the attached or owned main database
    std::unique_ptr<Database> m_ownedMain;
    std::unique_ptr<Database> m_documentsDb;
    Database* m_attachedDocuments = nullptr;
    ConnectionSettings m_documentsSettings;
    Database* m_registry = nullptr;
    std::unique_ptr<Database> m_registryDb;
    std::unique_ptr<Database> m_vendorDb;
    std::unique_ptr<Database> m_helpdeskDb;
    QStringList m_companyFilter;
};

}  // namespace quorbit
