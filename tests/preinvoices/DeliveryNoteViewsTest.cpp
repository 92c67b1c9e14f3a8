/*
 * Compares the full contents of two database views, viewconduces and vwfacturas_detalle, with
 * expected rows on each engine. Each test fills the tables through a fixture routine, selects from
 * the view in a fixed order and has texts() flatten the chosen columns into one string per row.
 * The values in an expected string follow the test's column list by position, so a column added or
 * moved there has to change in every expected row too.
 */
#include "preinvoices/DeliveryNoteReportsFixture.h"

using namespace quorbit;

namespace {

class DeliveryNoteViews : public quorbit::test::DeliveryNoteReportsTest {
protected:
    // Each row of the query as its columns' texts joined by "|": numbers without
    // trailing zeros, dates dd/MM/yyyy.
    QStringList texts(const QString& sql, const QStringList& columns)
    {
        QStringList result;
        // Rows stay in the order the database returns them, so the query needs an ORDER BY that
        // leaves no ties.
        for (const Row& row : db().rows(sql)) {
            QStringList values;
            for (const QString& column : columns) {
                const QVariant v = row.valueOf(column);
                // The format is chosen by column name, and the order of the checks matters: a date
                // column is handled before the null check, so it never gives the word NULL.
                // Quantities go through QString::number, which turns 4.00 into "4" but keeps only
                // six significant digits, so test quantities have to stay small.
                if (column.contains("fecha"))
                    values << row.date(column).toString("dd/MM/yyyy");
                else if (v.isNull())
                    values << "NULL";
                else if (column.startsWith("con_cantidad") || column.startsWith("dfa_"))
                    values << QString::number(row.number(column));
                else
                    values << row.text(column);
            }
            // An empty text leaves nothing between two bars, as in "A1||CEMENTO GRIS", while a
            // null prints NULL, so the two cannot be confused.
            result << values.join('|');
        }
        return result;
    }
};

// One row per delivery-note line, with the columns the notes' windows and reports
// read beside the line's own; the same rows on every engine.
TEST_P(DeliveryNoteViews, ViewconducesGivesEachNoteLineWithItsNames)
{
    sixNoteLines();
    // clt_nombres and nombre_cliente are both read because they can differ: note CD 2 has CLIENTE
    // in the first and MARIA LOPEZ in the second.
    const QStringList columns{"loc_codigo",  "tdo_codigo",        "con_numero",  "con_item",
                              "con_fecha",   "fac_fecha",         "tdo_codigo_factura", "fac_numero",
                              "clt_codigo",  "clt_nombres",       "nombre_cliente", "art_codigo",
                              "sar_codigo",  "art_descripcion",   "art_controla_existencia", "tdo_descripcion",
                              "tdo_afecta_existencia", "con_cantidad", "alm_codigo", "unm_codigo",
                              "ven_codigo",  "cia_descripcion",   "loc_descripcion"};
    // Type, number and item identify a row here. A join that repeated or dropped a line would
    // change the number of rows and fail the comparison.
    EXPECT_EQ(texts("SELECT * FROM viewconduces ORDER BY tdo_codigo, con_numero, con_item", columns),
              (QStringList{
                  "001|CD|1|0|04/05/2026|03/05/2026|FT|10|C1|JUAN|JUAN PEREZ|A1||CEMENTO GRIS|S|CONDUCES|S|4|01|UND|V1|"
                  "EMPRESA DE PRUEBA|PRINCIPAL",
                  "001|CD|1|2|04/05/2026|03/05/2026|FT|10|C1|JUAN|JUAN PEREZ|A2||VARILLA 3/8|N|CONDUCES|S|2|01|UND|V1|"
                  "EMPRESA DE PRUEBA|PRINCIPAL",
                  "001|CD|2|0|20/05/2026|19/05/2026|FTC|11|CC|CLIENTE|MARIA LOPEZ|A1|S-77|CEMENTO GRIS|S|CONDUCES|S|1|01|"
                  "UND|V1|EMPRESA DE PRUEBA|PRINCIPAL",
                  "002|CD|3|0|02/06/2026|01/06/2026|FT|12|C2|JUAN CARLOS|JUAN CARLOS DIAZ|A1||CEMENTO GRIS|S|CONDUCES|S|"
                  "5|01|UND|V1|EMPRESA DE PRUEBA|SUCURSAL NORTE",
                  "003|CD|4|0|10/05/2026|09/05/2026|FT|13|C1|JUAN|JUAN PEREZ|A1||CEMENTO GRIS|S|CONDUCES|S|3|01|UND|V1|"
                  "EMPRESA DE PRUEBA|SUCURSAL SUR",
                  "001|CDX|1|0|04/05/2026|03/05/2026|FT|10|C1|JUAN|JUAN PEREZ|A2||VARILLA 3/8|N|CONDUCES INFORMATIVOS|"
                  "N|1|01|UND|V1|EMPRESA DE PRUEBA|PRINCIPAL",
              }));
}

// One row per invoice line, the columns the promissory notes read kept, with the
// invoice's date and state, the line's warehouse and quantities and the names.
TEST_P(DeliveryNoteViews, VwfacturasDetalleGivesEachInvoiceLineWithItsInvoice)
{
    // Five invoices with six lines, as FT 10 has two. FT 10 and FTC 10 share their number, so a
    // join that ignored the type would mix their lines.
    fiveInvoices();
    // The pending quantity is what was sold less what was delivered: 10 - 4 = 6 on the first line
    // and 2 - 2 = 0 on the second, which is still listed.
    const QStringList columns{"cia_codigo",   "loc_codigo",      "tdo_codigo",        "fac_codigo",
                              "dfa_item",     "dfa_cantidad",    "art_descripcion",   "fac_fecha",
                              "fac_estado",   "alm_codigo_detalle", "dfa_entregadas", "dfa_pendientes",
                              "art_codigo",   "nombre_completo", "cia_descripcion",   "loc_descripcion"};
    // Invoices in states A, R and P are all expected, so the view must not filter by state; its
    // readers have to do that themselves.
    EXPECT_EQ(texts("SELECT * FROM vwfacturas_detalle ORDER BY loc_codigo, tdo_codigo, fac_codigo, dfa_item", columns),
              (QStringList{
                  "01|001|FT|10|1|10|CEMENTO GRIS|03/05/2026|A|01|4|6|A1|JUAN PEREZ|EMPRESA DE PRUEBA|PRINCIPAL",
                  "01|001|FT|10|2|2|VARILLA 3/8|03/05/2026|A|02|2|0|A2|JUAN PEREZ|EMPRESA DE PRUEBA|PRINCIPAL",
                  "01|001|FT|14|1|5|CEMENTO GRIS|15/05/2026|R|01|0|5|A1|JUAN CARLOS DIAZ|EMPRESA DE PRUEBA|PRINCIPAL",
                  "01|001|FTC|10|1|3|CEMENTO GRIS|03/05/2026|A|01|0|3|A1|CLIENTE CONTADO|EMPRESA DE PRUEBA|PRINCIPAL",
                  "01|002|FT|12|1|5|CEMENTO GRIS|01/06/2026|P|01|0|5|A1|JUAN CARLOS DIAZ|EMPRESA DE PRUEBA|"
                  "SUCURSAL NORTE",
                  "01|003|FT|13|1|3|VARILLA 3/8|09/05/2026|A|02|0|3|A2|JUAN PEREZ|EMPRESA DE PRUEBA|SUCURSAL SUR",
              }));
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteViews);

}  // namespace
