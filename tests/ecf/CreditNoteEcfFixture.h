/*
 * Saves one return or credit note against a fixed invoice, has its e-CF filled and reads the
 * resulting XML back by XPath. SetUp seeds the location, document types, customer, articles, the
 * invoice and a default return; a test may then save another document in its place or change the
 * shown values before it calls fill. savedDocument notes the type it saved in a member that key()
 * reads, so fill addresses the document saved last. The base fixture's SetUp has to run first,
 * since the inserts go to its database.
 */
#pragma once

#include "ecf/CreditNoteEcfFiller.h"
#include "platform/Money.h"
#include "session/SessionRoutinesFixture.h"
#include "support/EcfTestSupport.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

namespace quorbit::test {

// A filled e-CF read back by path ("/ECF/Encabezado/IdDoc/eNCF").
class FilledXml {
public:
    // XML that does not parse leaves m_doc null; texts and childTags then return empty lists, so a
    // test checks parsed() first to tell a bad document from a path without matches.
    explicit FilledXml(const QByteArray& xml)
        : m_doc(xmlReadMemory(xml.constData(), int(xml.size()), "filled.xml", nullptr, XML_PARSE_NONET))
    {
    }
    ~FilledXml() { xmlFreeDoc(m_doc); }
    // The object owns the libxml2 tree through a plain pointer, and a copy would free the same
    // tree twice.
    FilledXml(const FilledXml&) = delete;
    FilledXml& operator=(const FilledXml&) = delete;

    bool parsed() const { return m_doc != nullptr; }

    // The texts of the elements at the path, in document order.
    QStringList texts(const QString& path) const
    {
        QStringList result;
        forEach(path, [&](xmlNode* node) {
            // The buffer is the caller's to free, which is done once QString has copied it. For an
            // element with children the content is the text of all its descendants joined.
            xmlChar* content = xmlNodeGetContent(node);
            result << QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
        });
        return result;
    }

    // The tags of the child elements of the first element at the path.
    QStringList childTags(const QString& path) const
    {
        QStringList tags;
        bool first = true;
        forEach(path, [&](xmlNode* node) {
            // forEach cannot be stopped early, so later matches are passed over here: the exchange
            // yields true for the first node and false from then on.
            if (!std::exchange(first, false))
                return;
            // Blanks between tags and XML comments are child nodes too; the type test keeps the
            // elements.
            for (xmlNode* child = node->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    tags << QString::fromUtf8(reinterpret_cast<const char*>(child->name));
        });
        return tags;
    }

private:
    template <class F>
    void forEach(const QString& path, F f) const
    {
        if (!m_doc)
            return;
        xmlXPathContext* context = xmlXPathNewContext(m_doc);
        const QByteArray expr = path.toUtf8();
        // An invalid expression gives null and a result without nodes may have a null node set,
        // hence both tests below; in either case f is not called.
        xmlXPathObject* found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.constData()), context);
        if (found && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr; ++i)
                f(found->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(context);
    }

    xmlDoc* m_doc;
};

// One saved line of a return or credit note.
struct SavedLine {
    int item;
    const char* article;
    double quantity;
    double price;
    // The four amounts are decimal text parsed by M, so they reach Money as written; quantity,
    // price and rate are bound as doubles.
    const char* discount;
    const char* subtotal;
    const char* tax;
    const char* net;
    double rate;
};

// Company 01, location 001 (RNC 101000001, its e-CF folder a temporary one), prices
// shown with ITBIS (par_transparentar_itbis 'S'); the invoice types FT (credit) and
// FTC (cash) and the return and credit-note types DV and NC1; customer C1 "CLIENTE
// UNO" (RNC 131000001); articles A1 to A3. Invoice FT-100 of C1, dated 01/03/2025,
// E310000000001, net 1180.00; return DV-7, E340000000007, dated 31/03/2025 (30 days
// later), one unit of A1 at 1000.00 + 18 %, net 1180.00.
class CreditNoteEcfTest : public SessionRoutinesTest {
public:
    using DatabaseTest::db;
    using SessionRoutinesTest::insert;

    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        documentType = QStringLiteral("DV");
        shown = {QStringLiteral("CLIENTE UNO"), QStringLiteral("FT"), QStringLiteral("100"),
                 QStringLiteral("E310000000001"), QStringLiteral("E340000000007")};
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        // The row of company 01, location 001 must exist already: an UPDATE that matches no row
        // changes nothing and raises no error.
        db().execute(QStringLiteral("UPDATE localidades SET rutafacturacionecf = ?, loc_direccion = ? "
                                    "WHERE cia_codigo = ? AND loc_codigo = ?"),
                     {folder, QStringLiteral("CALLE PRINCIPAL 1"), QStringLiteral("01"), QStringLiteral("001")});
        const QStringList typeColumns{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_afecta_cxc"};
        insert("tipos_documentos", typeColumns, {"01", "FT", "FACTURA CREDITO", "FT", "S"});
        insert("tipos_documentos", typeColumns, {"01", "FTC", "FACTURA CONTADO", "FT", "N"});
        insert("tipos_documentos", typeColumns, {"01", "DV", "DEVOLUCION", "DV", "S"});
        insert("tipos_documentos", typeColumns, {"01", "NC1", "NOTA DE CREDITO", "NC", "S"});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_rnc", "clt_estado"},
               {"01", "C1", "CLIENTE", "UNO", "131000001", "A"});
        for (const char* article : {"A1", "A2", "A3"})
            insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion"},
                   {"01", "01", article, QString("ARTICULO ") + article});
        insert("parametros_fac", {"cia_codigo", "par_transparentar_itbis"}, {"01", "S"});
        invoice(QStringLiteral("FT"), "1180.00");
        savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "180.00", "1180.00",
                      {{1, "A1", 1, 1000, "0", "1000.00", "180.00", "1180.00", 18}});
    }

    static Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

    void invoice(const QString& type, const char* net, const QString& encf = QStringLiteral("E310000000001"))
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado", "fac_fecha", "fac_ncf",
                "clt_codigo", "fac_neto"},
               {"01", "001", type, 100, "A", kInvoiceDate, encf, "C1", M(net).toVariant()});
    }

    // The return or credit note `type`-7 with its lines (any earlier one of that number replaced).
    void savedDocument(const QString& type, const QDate& date, const char* tax, const char* net,
                       const QList<SavedLine>& lines)
    {
        // The DELETE has no condition and empties both tables, whatever type was saved before, so
        // the document inserted below is the one that remains.
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // key() follows this member: after a call with NC1 it gives NC1-7.
        documentType = type;
        insert("devoluciones_ventas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "tdo_codigo_referencia",
                "fac_codigo_referencia", "dev_fecha", "clt_codigo", "ven_codigo", "dev_impuesto", "dev_neto",
                "dev_estado", "dev_impresa", "ncf_codigo", "dev_ncf"},
               {"01", "001", type, 7, "FT", 100, date, "C1", "V1", M(tax).toVariant(), M(net).toVariant(), "A", "N",
                "E34", "E340000000007"});
        // The header's tax and net are the arguments, not sums of these lines, so the caller keeps
        // them in step. An empty list leaves a header without lines.
        for (const SavedLine& l : lines)
            insert("devoluciones_ventas_detalle",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dde_item", "tpi_codigo", "art_codigo",
                    "dde_cantidad", "dde_precio", "dde_descuento", "dde_subtotal", "dde_impuesto", "dde_neto",
                    "dde_porciento_itbis"},
                   {"01", "001", type, 7, l.item, "01", l.article, l.quantity, l.price, M(l.discount).toVariant(),
                    M(l.subtotal).toVariant(), M(l.tax).toVariant(), M(l.net).toVariant(), l.rate});
    }

    CreditNoteKey key() const { return {documentType, 7}; }

    // The kind is not derived from documentType; the caller passes the one that fits the saved
    // document.
    FilledCreditNoteEcf fill(CreditDocumentKind kind)
    {
        return FillCreditNoteEcf(ctx(), key(), shown, kind);
    }

    static inline const QDate kInvoiceDate = QDate(2025, 3, 1);

    QTemporaryDir dir;
    QString folder;
    QString documentType;
    CreditNoteShownValues shown;
};

}  // namespace quorbit::test
