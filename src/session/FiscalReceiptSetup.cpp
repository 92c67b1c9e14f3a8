/*
 * Gives each data set of the fiscal setup windows its query and a handler that fills the starting
 * columns of a new row. Classes and receipt types are chosen by company, the types also by code.
 * Location rows also depend on a class, so SetUpClassLocations must come first and
 * ShowClassLocations then binds the class and reads the rows.
 */
#include "session/FiscalReceiptSetup.h"

#include "platform/DataSet.h"

namespace quorbit {

namespace {

const QString kEmptySequence = QStringLiteral("00000000");

}  // namespace

void SetUpDocumentClasses(DataSet& classes, const QString& company)
{
    classes.setQuery(QStringLiteral("SELECT * FROM clases_documentos WHERE cia_codigo = ? ORDER BY cld_codigo"),
                     {company});
    classes.onNewRecord = [company](Row& row) {
        row.insert(QStringLiteral("cia_codigo"), company);
        row.insert(QStringLiteral("cld_estado"), QStringLiteral("A"));
        row.insert(QStringLiteral("ncf_secuencia"), kEmptySequence);
    };
}

void SetUpClassLocations(DataSet& locations, const DataSet& classes, const QString& company)
{
    locations.setQuery(QStringLiteral("SELECT * FROM clases_documentos_localidad WHERE cia_codigo = ? "
                                      "AND cld_codigo = ? ORDER BY loc_codigo"),
                       {company, QString()});
    // The handler keeps this pointer and reads the class code only when a row is added, so
    // `classes` must outlive the handler.
    const DataSet* master = &classes;
    locations.onNewRecord = [company, master](Row& row) {
        row.insert(QStringLiteral("cia_codigo"), company);
        row.insert(QStringLiteral("cld_codigo"), master->field(QStringLiteral("cld_codigo")));
        row.insert(QStringLiteral("ncf_secuencia_final"), 0);
    };
}

void ShowClassLocations(DataSet& locations, const QString& company, const QString& documentClass)
{
    // The values follow the order of the question marks in SetUpClassLocations' query: company,
    // then class.
    locations.setParams({company, documentClass});
    if (locations.isOpen())
        locations.refresh();
    else
        locations.open();
}

void SetUpFiscalReceiptTypes(DataSet& types, const QString& company)
{
    // The code is lowered before the match, so E31 is listed through "e31", while B01 holds no "e"
    // and is left out.
    types.setQuery(QStringLiteral("SELECT * FROM comprobantes_fiscales WHERE cia_codigo = ? "
                                  "AND LOWER(ncf_codigo) LIKE ? ORDER BY ncf_codigo"),
                   {company, QStringLiteral("%e%")});
    types.onNewRecord = [company](Row& row) {
        row.insert(QStringLiteral("cia_codigo"), company);
        row.insert(QStringLiteral("ncf_ind_credito_fiscal"), QStringLiteral("N"));
        row.insert(QStringLiteral("ncf_estado"), QStringLiteral("A"));
        row.insert(QStringLiteral("ncf_secuencia"), kEmptySequence);
    };
}

}  // namespace quorbit
