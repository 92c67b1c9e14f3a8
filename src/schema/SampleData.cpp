#include "schema/SampleData.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "schema/BaseSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <QStringList>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <iterator>
#include <memory>
#include <mutex>
#include <tuple>

namespace quorbit {

namespace {

// Every name of the sample says it is a sample, so that nobody takes it for real data.
const QString kCompany = QStringLiteral("01");
const QString kDivision = QStringLiteral("01");
const QString kLocation = QStringLiteral("01");
const QString kInventoryType = QStringLiteral("01");
const QString kWarehouse = QStringLiteral("01");
const QString kCashCustomer = QStringLiteral("1");
// Nine digits, the length of a company's taxpayer number, ending in the check digit
// the tax authority's rule gives; not a registered one.
const QString kSampleRnc = QStringLiteral("999000004");

// The sample's companies: 01, of neither special kind, where every walk starts; 02
// shows the financing interest inside its invoices' prices, so that its "Facturas"
// open the interest-transparent screen; 03 sells bulk material by the truck load
// (business type GRANCERA), so that its "Facturas" open the transport-vehicle screen.
// Each has its own copy of the rest of the sample. Their taxpayer numbers end in the
// check digit too and are not registered ones.
struct SampleCompany {
    const char* code;
    const char* description;
    const char* rnc;
    const char* businessType;         // cia_tipo_empresa
    const char* transparentInterest;  // parametros_fac.transparentar_interes_factura; empty: not set
    int monthlyInterest;              // par_porciento_interes; 0: not set
};

const SampleCompany kSampleCompanies[] = {
    {"01", "EMPRESA DE EJEMPLO, S.R.L.", "999000004", "", "", 0},
    {"02", "EMPRESA CON INTERES EN SUS PRECIOS (EJEMPLO), S.R.L.", "999000022", "", "S", 2},
    {"03", "GRANCERA DE EJEMPLO, S.R.L.", "999000039", "GRANCERA", "", 0},
};

// Inserts rows of one table in one batch, written from the table's definition.
void InsertRows(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QList<Row> batch;
    for (const QVariantList& values : rows) {
        Row row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        batch << row;
    }
    db.insertBatch(BaseTable(table), batch);
}

void InsertRow(Database& db, const QString& table, const QStringList& columns, const QVariantList& row)
{
    InsertRows(db, table, columns, {row});
}

template <typename T, void (*Free)(T*)>
struct OsslDeleter {
    void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, OsslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OsslDeleter<X509, X509_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OsslDeleter<PKCS12, PKCS12_free>>;
using BioPtr = std::unique_ptr<BIO, OsslDeleter<BIO, BIO_free_all>>;

const long kCertificateValidSeconds = 365L * 24 * 60 * 60;
const QString kCertificateFileName = QStringLiteral("certificado_ejemplo.p12");

// Beside a sample certificate that is still to be made: its expiry (seconds since the
// epoch, UTC), fixed when the sample was created and already in the location's row.
QString PendingMarkerPath(const QString& certificatePath)
{
    return certificatePath + QStringLiteral(".pendiente");
}

// A password of 32 hexadecimal digits from the system's random source.
QString RandomPassword()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw UserError(QStringLiteral("No se pudo generar la contraseña del certificado."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// A self-signed RSA certificate of the sample company for signing e-CF in the tax
// authority's test environment, valid from now to the expiry given, written as a
// PKCS#12 file readable by its owner only. The file appears whole or not at all.
void WriteSelfSignedCertificate(const QString& path, const QString& password, const QDateTime& expires)
{
    PKeyPtr key(EVP_RSA_gen(2048));
    X509Ptr x509(X509_new());
    if (!key || !x509)
        throw UserError(QStringLiteral("No se pudo crear el certificado de ejemplo."));
    X509_set_version(x509.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), 0);
    if (!ASN1_TIME_set(X509_getm_notAfter(x509.get()), time_t(expires.toSecsSinceEpoch())))
        throw UserError(QStringLiteral("No se pudo crear el certificado de ejemplo."));
    X509_set_pubkey(x509.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    auto add = [name](const char* field, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                   -1, -1, 0);
    };
    add("C", QStringLiteral("DO"));
    add("O", QStringLiteral("EMPRESA DE EJEMPLO"));
    add("CN", QStringLiteral("EMPRESA DE EJEMPLO - CERTIFICADO DE PRUEBA"));
    add("serialNumber", kSampleRnc);
    X509_set_issuer_name(x509.get(), name);
    if (X509_sign(x509.get(), key.get(), EVP_sha256()) == 0)
        throw UserError(QStringLiteral("No se pudo firmar el certificado de ejemplo."));

    const QByteArray passwordBytes = password.toUtf8();
    Pkcs12Ptr p12(PKCS12_create(passwordBytes.constData(), "EMPRESA DE EJEMPLO", key.get(), x509.get(), nullptr, 0, 0,
                                0, 0, 0));
    if (!p12)
        throw UserError(QStringLiteral("No se pudo crear el archivo del certificado de ejemplo."));
    BioPtr mem(BIO_new(BIO_s_mem()));
    if (!mem || i2d_PKCS12_bio(mem.get(), p12.get()) != 1)
        throw UserError(QStringLiteral("No se pudo crear el archivo del certificado de ejemplo."));
    char* data = nullptr;
    const long size = BIO_get_mem_data(mem.get(), &data);

    // Written beside its place (a temporary file is its owner's only) and renamed into it.
    const QFileInfo target(path);
    QTemporaryFile file(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open() || file.write(data, size) != size || !file.flush())
        throw UserError(QStringLiteral("No se pudo escribir el certificado de ejemplo: ") + path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
    QFile::remove(path);  // what a start that stopped before removing the marker left
    if (!file.rename(path))
        throw UserError(QStringLiteral("No se pudo escribir el certificado de ejemplo: ") + path);
    file.setAutoRemove(false);
}

std::mutex& PendingCertificateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The sample's signing certificate, shared by the locations of its companies.
struct SampleCertificate {
    QVariant path, password, expires, summaryFolder;
};

SampleCertificate MakeSampleCertificate(const SampleOptions& options)
{
    SampleCertificate certificate;
    if (options.certificateFolder.isEmpty())
        return certificate;
    // The signed full e-CF of each consumer invoice sent as a summary is kept apart.
    const QString kept = QDir(options.certificateFolder).filePath(QStringLiteral("250"));
    QDir().mkpath(kept);
    certificate.summaryFolder = kept;
    QDir().mkpath(options.certificateFolder);
    const QString path = QDir(options.certificateFolder).filePath(kCertificateFileName);
    const QString password = RandomPassword();
    const QDateTime expires = QDateTime::currentDateTime().addSecs(kCertificateValidSeconds);
    if (options.deferCertificate) {
        // The key takes most of a first start: only its marker now, the file later
        // (MakePendingSampleCertificate), with the password and expiry of this row.
        QFile marker(PendingMarkerPath(path));
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || marker.write(QByteArray::number(expires.toSecsSinceEpoch())) < 0 || !marker.flush())
            throw UserError(QStringLiteral("No se pudo escribir el certificado de ejemplo: ") + marker.fileName());
    } else {
        WriteSelfSignedCertificate(path, password, expires);
    }
    certificate.path = path;
    certificate.password = password;
    certificate.expires = expires;
    return certificate;
}

// Rows that no company owns: the currency, the unit, the country and the peso's rate.
void InsertSharedRows(Database& db)
{
    InsertRow(db, QStringLiteral("monedas"), {"mon_codigo", "mon_descripcion"}, {"DOP", "PESO DOMINICANO"});
    InsertRow(db, QStringLiteral("unidades_medidas"), {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
    InsertRow(db, QStringLiteral("paises"), {"pai_codigo", "pai_descripcion", "pai_gentilicio", "pai_estado", "mon_codigo"},
              {"DO", QStringLiteral("REPÚBLICA DOMINICANA"), "DOMINICANA", "A", "DOP"});
    // The receipt takes the rate of its currency against the company's from the
    // conversion table: the peso at 1 since long ago.
    InsertRow(db, QStringLiteral("monedas_conversion"), {"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"},
              {QDate(2000, 1, 1), "DOP", "DOP", 1.0});
}

void InsertCompany(Database& db, const SampleCompany& sample, const QString& certificateFolder,
                   const SampleCertificate& certificate)
{
    const QString company = QString::fromLatin1(sample.code);
    // Sequences kept per company and per document class; gs_interfa 'N' queues the
    // e-CF until someone configures real access to the tax authority.
    InsertRow(db, QStringLiteral("companias"),
              {"cia_codigo", "cia_descripcion", "cia_rnc", "cia_direccion", "cia_telefono", "cia_tipo_empresa",
               "cia_secuencia_clt", "cia_itbis", "mon_codigo", "cia_ind_financiera", "cia_ncf_cialoc",
               "cia_ncf_tiposecuencia", "gs_interfa", "cia_ind_contabilidad"},
              {company, sample.description, sample.rnc, "CALLE DE EJEMPLO NO. 1, SANTO DOMINGO",
               "809-000-0000", sample.businessType, "A", 18, "DOP", "N", "C", "C", "N", "N"});
    InsertRow(db, QStringLiteral("divisiones"), {"cia_codigo", "div_codigo", "div_descripcion", "estado"},
              {company, kDivision, "DIVISION DE EJEMPLO", "A"});

    InsertRow(db, QStringLiteral("localidades"),
              {"cia_codigo", "loc_codigo", "div_codigo", "loc_descripcion", "loc_direccion", "loc_telefono", "loc_rnc",
               "alm_default", "loc_template", "loc_tipo_impresion", "loc_indicador", "loc_tipo_financiera",
               "loc_ind_ncf", "loc_estado", "par_loc_ecf", "ambientetrabajo", "rutafacturacionecf",
               "rutaynombrecertificado", "clavecertificado", "certificado_fecha_vence", "subirxml",
               "loc_descuento_ventas", "rutafacturacionecf_250"},
              {company, kLocation, kDivision, "LOCALIDAD DE EJEMPLO", "CALLE DE EJEMPLO NO. 1, SANTO DOMINGO",
               "809-000-0000", sample.rnc, kWarehouse, "", "NOFISCAL", "S", "N", "S", "A", "S", "TesteCF",
               certificateFolder, certificate.path, certificate.password, certificate.expires, "N", 10,
               certificate.summaryFolder});
    // usr_codigo '': the location is usable by the start-up user before anyone logs in.
    InsertRow(db, QStringLiteral("usuarios_localidades"),
              {"usr_codigo", "cia_codigo", "loc_codigo", "usr_factura_contado", "usr_factura_credito",
               "usr_recibo_ingreso", "usr_recibo_inicial"},
              {"", company, kLocation, "S", "S", "S", "S"});
    InsertRow(db, QStringLiteral("tipos_inventario"), {"cia_codigo", "tpi_codigo", "tpi_descripcion"},
              {company, kInventoryType, "INVENTARIO DE EJEMPLO"});
    InsertRow(db, QStringLiteral("almacenes"), {"cia_codigo", "alm_codigo", "alm_descripcion", "alm_ind_facturable"},
              {company, kWarehouse, "ALMACEN DE EJEMPLO", "S"});
    InsertRow(db, QStringLiteral("caja"),
              {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion", "caj_estado", "caj_ind_cajachica",
               "caj_turno"},
              {company, kLocation, "01", "CAJA DE EJEMPLO", "A", "N", "1"});
    // Drawer 01 is open as "Abrir caja" leaves a drawer: its shift 1 in the company's
    // currency, with no opening float, for the administrator the walks name (ADMIN), so
    // that its partial close and its count find the shift its documents go into.
    const QDateTime opened = db.serverDateTime();
    InsertRow(db, QStringLiteral("cuadre_caja_moneda"),
              {"cia_codigo", "div_codigo", "loc_codigo", "usr_codigo", "caj_codigo", "mon_codigo", "cca_fecha_inicio",
               "cca_hora_inicio", "cca_total_ingreso", "cca_balance_inicial", "cca_estado", "cca_turno"},
              {company, kDivision, kLocation, "ADMIN", "01", "DOP", opened.date(),
               opened.time().toString(QStringLiteral("hhmm")), 0, 0, "A", "1"});
    // A closed drawer for the point of sale: a cashier opens a shift on it with
    // "Abrir caja", which gives it to him, before ringing up sales.
    InsertRow(db, QStringLiteral("caja"),
              {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion", "caj_estado", "caj_ind_cajachica",
               "caj_turno", "tdo_codigo"},
              {company, kLocation, "02", "CAJA PUNTO DE VENTA (EJEMPLO)", "C", "N", "", "FC"});
}

struct DocumentType {
    const char* code;
    const char* documentClass;  // tdo_tipo
    const char* description;
    const char* debitCredit;  // 'D' debit, 'C' credit to the customer; empty: none
    const char* affectsReceivables;
    const char* affectsStock;
    const char* inOut;        // 'E' entry, 'S' exit of stock; empty: none
    const char* receiptType;  // e-NCF type the documents take; empty: none
};

const DocumentType kDocumentTypes[] = {
    {"FT", "FT", "FACTURA (EJEMPLO)", "D", "S", "S", "S", "E32"},
    {"FC", "FT", "FACTURA AL CONTADO (EJEMPLO)", "D", "N", "S", "S", "E32"},
    {"FF", "FT", "FACTURA A CREDITO FINANCIADA (EJEMPLO)", "D", "S", "S", "S", "E32"},
    {"PV", "FT", "VENTA DE MOSTRADOR (EJEMPLO)", "D", "N", "S", "S", "E32"},
    {"DV", "DV", "DEVOLUCION DE VENTA (EJEMPLO)", "C", "S", "S", "E", "E34"},
    {"DM", "DV", "DEVOLUCION DE CONTADO (EJEMPLO)", "C", "N", "S", "E", "E34"},
    {"NC", "NC", "NOTA DE CREDITO (EJEMPLO)", "C", "S", "N", "", "E34"},
    {"ND", "ND", "NOTA DE DEBITO (EJEMPLO)", "D", "S", "N", "", ""},
    {"RI", "RI", "RECIBO DE INGRESO (EJEMPLO)", "C", "S", "N", "", ""},
    {"AN", "FT", "RECIBO DE INICIAL (EJEMPLO)", "C", "S", "N", "", ""},
    {"OI", "OI", "OTROS INGRESOS (EJEMPLO)", "", "N", "N", "", ""},
    {"PF", "PF", "PREFACTURA (EJEMPLO)", "", "N", "N", "", ""},
    {"CT", "CV", "COTIZACION (EJEMPLO)", "", "N", "N", "", ""},
    {"PE", "PE", "PEDIDO (EJEMPLO)", "", "N", "N", "", ""},
};

QVariant TextOrNull(const char* text)
{
    return *text ? QVariant(QString::fromLatin1(text)) : QVariant(QMetaType::fromType<QString>());
}

void InsertNumbering(Database& db, const QString& company)
{
    const QString zero = QStringLiteral("0000000000");
    QList<QVariantList> types, sequences;
    for (const DocumentType& t : kDocumentTypes) {
        const bool fiscal = *t.receiptType != 0;
        types << QVariantList{company, t.code, t.description, t.documentClass, "A", TextOrNull(t.debitCredit),
                              t.affectsReceivables, t.affectsStock, TextOrNull(t.inOut), fiscal ? "S" : "N",
                              TextOrNull(t.receiptType), fiscal ? QVariant(zero) : QVariant(), "S"};
        sequences << QVariantList{company, kLocation, t.code, 0, TextOrNull(t.receiptType),
                                  fiscal ? QVariant(zero) : QVariant(), "A"};
    }
    InsertRows(db, QStringLiteral("tipos_documentos"),
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_estado", "tdo_debito_credito",
                "tdo_afecta_cxc", "tdo_afecta_existencia", "tdo_entrada_salida", "tdo_ind_ncf", "ncf_codigo",
                "ncf_secuencia", "tdo_secuencia_auto"},
               types);
    InsertRows(db, QStringLiteral("secuencia_documentos_loc"),
               {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "ncf_codigo", "ncf_secuencia", "sdl_estado"},
               sequences);

    InsertRows(db, QStringLiteral("comprobantes_fiscales"),
               {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"},
               {{company, "E31", "FACTURA DE CREDITO FISCAL ELECTRONICA", "S", "A"},
                {company, "E32", "FACTURA DE CONSUMO ELECTRONICA", "N", "A"},
                {company, "E34", "NOTA DE CREDITO ELECTRONICA", "N", "A"}});

    // e-NCF ranges of the test environment: numbers 1 to 1000, valid to the end of next year.
    const QDate expires(QDate::currentDate().year() + 1, 12, 31);
    const int lastNumber = 1000;
    const QList<QPair<QString, QString>> classes{{"FT", "E31"}, {"FT", "E32"}, {"NC", "E34"}};
    QList<QVariantList> companyRows, locationRows;
    for (const auto& [cls, type] : classes) {
        companyRows << QVariantList{company, cls, type, "SECUENCIA " + type + " (EJEMPLO)", "A", zero,
                                    QString::number(lastNumber), QDateTime(expires, QTime(0, 0))};
        locationRows << QVariantList{company, kLocation, cls, type, "A", zero, lastNumber};
    }
    InsertRows(db, QStringLiteral("clases_documentos"),
               {"cia_codigo", "cld_codigo", "ncf_codigo", "cld_descripcion", "cld_estado", "ncf_secuencia",
                "ncf_secuencia_final", "ncf_fecha_vence"},
               companyRows);
    InsertRows(db, QStringLiteral("clases_documentos_localidad"),
               {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo", "cdl_estado", "ncf_secuencia",
                "ncf_secuencia_final"},
               locationRows);
}

void InsertArticles(Database& db, const QString& company)
{
    struct Article {
        const char* code;
        const char* description;
        double price;
        double cost;
    };
    const Article articles[] = {
        {"0001", "ARROZ 5 LB (EJEMPLO)", 250.00, 180.00},
        {"0002", "ACEITE 1 LT (EJEMPLO)", 320.00, 240.00},
        {"0003", "AZUCAR 5 LB (EJEMPLO)", 210.00, 150.00},
        {"0004", "CAFE 1 LB (EJEMPLO)", 395.00, 290.00},
        {"0005", "LECHE 1 LT (EJEMPLO)", 95.00, 70.00},
        {"0006", "PASTA 1 LB (EJEMPLO)", 65.00, 45.00},
        {"0007", "HABICHUELAS 1 LB (EJEMPLO)", 110.00, 80.00},
        {"0008", "JABON DE CUABA (EJEMPLO)", 45.00, 30.00},
        {"0009", "DETERGENTE 1 KG (EJEMPLO)", 185.00, 130.00},
        {"0010", "AGUA 1 GALON (EJEMPLO)", 60.00, 35.00},
        {"0011", "SALAMI 1 LB (EJEMPLO)", 175.00, 120.00},
        {"0012", "HUEVOS 30 UDS (EJEMPLO)", 285.00, 220.00},
    };
    QList<QVariantList> rows, stock;
    for (const Article& a : articles) {
        rows << QVariantList{company, kInventoryType, a.code, a.description, QStringLiteral("REF-") + a.code,
                             QStringLiteral("000000") + a.code, a.price, a.price * 0.95, a.cost, a.cost, a.cost, "S",
                             18, "S",
                             "A", "UND", "N", "N", "N", "N", "S", "S", "N"};
        stock << QVariantList{company, kInventoryType, kWarehouse, a.code, 100, a.cost, a.cost, a.cost, 0};
    }
    // Articles of the point of sale's other ways of ringing up an item (100 of each in
    // stock too):
    // - 0013 is sold by weight: the scale's label "99" + "12345" + the weight in
    //   three integer and two decimal digits + a check digit ("9912345002507" is
    //   2.50 lb) names it by its bar code 9912345, the layout the point of sale
    //   reads when articulopesado.txt is missing (7, 3, 1, "99");
    // - 0014 is on offer (below), 0015 has its own price for customer 3 (below),
    //   0016 is scanned by the serial number of each unit (LIC-0001 to LIC-0003).
    struct PosArticle {
        const char* code;
        const char* description;
        const char* barCode;
        double price;
        double cost;
        const char* byWeight;  // art_facturar_peso
    };
    const PosArticle posArticles[] = {
        {"0013", "QUESO DE HOJA POR LIBRA (EJEMPLO)", "9912345", 160.00, 110.00, "S"},
        {"0014", "GALLETAS DE SODA (EJEMPLO)", "0000000014", 55.00, 35.00, "N"},
        {"0015", "REFRESCO 2 LT (EJEMPLO)", "0000000015", 120.00, 80.00, "N"},
        {"0016", "LICUADORA (EJEMPLO)", "0000000016", 2450.00, 1700.00, "N"},
    };
    for (const PosArticle& a : posArticles) {
        rows << QVariantList{company, kInventoryType, a.code, a.description, QStringLiteral("REF-") + a.code,
                             a.barCode, a.price, a.price * 0.95, a.cost, a.cost, a.cost, "S", 18, "S",
                             "A", "UND", "N", "N", "N", "N", "S", "S", a.byWeight};
        stock << QVariantList{company, kInventoryType, kWarehouse, a.code, 100, a.cost, a.cost, a.cost, 0};
    }
    // Every article allows a line discount (the global discount of the point of sale
    // reaches only those that do).
    InsertRows(db, QStringLiteral("articulos"),
               {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia", "art_codigo_barra",
                "art_precio", "art_otro_precio", "art_costo_promedio", "art_costo_estandar", "art_ultimo_costo", "art_ind_impuesto",
                "art_porciento_itbis", "art_controla_existencia", "art_estado", "unm_codigo", "art_ind_ensamblado",
                "art_ind_generico", "art_modificar_precio", "art_facturar_debajo_costo", "art_ind_facturable",
                "art_aplica_descuento", "art_facturar_peso"},
               rows);
    InsertRows(db, QStringLiteral("articulos_almacen"),
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia", "ara_costo_promedio",
                "ara_costo_estandar", "ara_ultimo_costo", "ara_backorder"},
               stock);
    InsertRows(db, QStringLiteral("articulo_serie"), {"cia_codigo", "tpi_codigo", "art_codigo", "ser_codigo"},
               {{company, kInventoryType, "0016", "LIC-0001"},
                {company, kInventoryType, "0016", "LIC-0002"},
                {company, kInventoryType, "0016", "LIC-0003"}});
    // The offer runs from the start of this year to the end of the next: 49.00
    // instead of 55.00 from the first unit.
    const int year = QDate::currentDate().year();
    InsertRow(db, QStringLiteral("oferta_articulo"),
              {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "estado", "precio",
               "porciento_descuento", "margen_minimo_venta"},
              {company, "0014", QDate(year, 1, 1), QDate(year + 1, 12, 31), 1, "A", 49.00, 0, 0});
}

void InsertCustomersAndPayments(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("vendedores"), {"cia_codigo", "ven_codigo", "ven_nombre"},
              {company, "01", "VENDEDOR DE EJEMPLO"});
    // Term CF names the type FF: choosing it turns a new invoice into a sale on
    // instalments, which bears the company's financing interest.
    InsertRows(db, QStringLiteral("condiciones_pago"),
               {"cia_codigo", "cpa_codigo", "cpa_descripcion", "cpa_dias", "tdo_codigo", "cpa_aplica_interes"},
               {{company, "00", "CONTADO", 0, "", QVariant()},
                {company, "30", "CREDITO A 30 DIAS", 30, "", QVariant()},
                {company, "CF", "CREDITO FINANCIADO A 30 DIAS", 30, "FF", "s"}});
    InsertRows(db, QStringLiteral("formas_pago"),
               {"cia_codigo", "fpa_codigo", "fpa_descripcion", "fpa_tipo", "fpa_estado", "fpa_ind_tarjeta",
                "fpa_deposito_transferencia"},
               {{company, "EF", "EFECTIVO", "EFECTIVO", "A", "N", "N"},
                {company, "TC", "TARJETA DE CREDITO", "TARJETA", "A", "S", "N"},
                {company, "CK", "CHEQUE", "BANCO", "A", "N", "N"},
                {company, "TR", "TRANSFERENCIA", "BANCO", "A", "N", "T"}});
    // One customer type: its receivables are booked on the customers' receivable
    // account; its premium and exchange differences on an account of their own.
    InsertRow(db, QStringLiteral("tipos_clientes"),
              {"cia_codigo", "tcl_codigo", "tcl_descripcion", "cat_codigo", "cat_codigo_prima", "ncf_codigo",
               "tcl_ind_corporativo"},
              {company, "01", "CLIENTES EN GENERAL (EJEMPLO)", "1201", "1202", "", "N"});
    // Every customer takes the articles' offers and may be given a discount.
    InsertRows(db, QStringLiteral("clientes"),
               {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_rnc", "clt_cedula", "clt_direccion",
                "clt_telefono", "clt_estado", "cpa_codigo", "clt_limite_credito", "clt_indicador_contado",
                "clt_paga_itbis", "ncf_codigo", "loc_codigo", "clt_balance", "clt_sexo", "clt_estado_civil",
                "pai_codigo", "clt_aplica_oferta", "clt_aplica_descuento", "tcl_codigo"},
               {{company, kCashCustomer, "CLIENTE CONTADO", "", "", "", "", "", "A", "00", 0, "S", "S", "E32",
                 kLocation, 0, "", "", "", "S", "S", "01"},
                {company, "2", "CLIENTE DE EJEMPLO", "UNO", "", "00000000001", "CALLE DE EJEMPLO NO. 2",
                 "809-000-0001", "A", "30", 50000, "N", "S", "E32", kLocation, 0, "M", "SOLTERO", "DO", "S", "S",
                 "01"},
                {company, "3", "CLIENTE DE EJEMPLO", "DOS", "", "00000000002", "CALLE DE EJEMPLO NO. 3",
                 "809-000-0002", "A", "00", 0, "S", "S", "E32", kLocation, 0, "F", "CASADA", "DO", "S", "S", "01"},
                // A company buying on credit: its representative's identity prints on its notes.
                {company, "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "", "999000012", "00000000004",
                 "CALLE DE EJEMPLO NO. 4", "809-000-0003", "A", "30", 100000, "N", "S", "E31", kLocation, 0, "F",
                 "CASADA", "DO", "S", "S", "01"}});
    // Customer 3 pays 100.00 for article 0015 (its list price is 120.00).
    InsertRow(db, QStringLiteral("articulo_cliente"),
              {"cia_codigo", "clt_codigo", "art_codigo", "art_precio_detalle", "art_precio_pormayor"},
              {company, "3", "0015", 100.00, 100.00});
}

void InsertParameters(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("parametros_fac"),
              {"cia_codigo", "par_clt_codigo", "par_ven_codigo", "par_cpa_codigo", "par_fpa_codigo", "par_tdo_codigo",
               "par_alm_codigo", "caj_codigo", "par_controlar_existencia_pos", "par_presentar_existencia", "par_presentar_precios",
               "par_presentar_costos", "par_ind_tres_d", "par_utiliza_conduces", "par_transparentar_itbis",
               "par_tdo_iniciales", "tdo_prefactura"},
              {company, kCashCustomer, "01", "00", "EF", "FC", kWarehouse, "01", "N", "S", "S", "N", "N", "N", "N",
               "AN", "PF"});
    // par_cob_codigo: the default collector, written on every receivable row that posting books.
    InsertRow(db, QStringLiteral("cobradores"), {"cia_codigo", "cob_codigo", "cob_nombre"},
              {company, "01", "COBRADOR DE EJEMPLO"});
    InsertRow(db, QStringLiteral("parametros_cxc"), {"cia_codigo", "tdo_nc", "tdo_nd", "tdo_recibos_cr", "par_cob_codigo"},
              {company, "NC", "ND", "AN", "01"});
    InsertRow(db, QStringLiteral("parametros_inv"),
              {"cia_codigo", "par_costo_utilizado", "par_aproximacion", "par_sugerir_precio", "unm_codigo"},
              {company, "P", 2, "N", "UND"});
    InsertRow(db, QStringLiteral("parametro_caja"),
              {"cia_codigo", "par_dia_turno", "par_guardar_sinimprimir", "par_show_ftcredito"},
              {company, "N", "N", "N"});
    for (const char* table : {"parametros_con", "parametros_bco", "parametros_nom", "parametros_acf", "parametros_cxp",
                              "parametros_inm"})
        InsertRow(db, QString::fromLatin1(table), {"cia_codigo"}, {company});
}

// A small chart of accounts, the accounting parameters and the accounts of the
// sales document types and payment methods, so that a saved invoice carries its
// accounting lines (the sales types ask for them at save). The sales types print on
// the letter layout and are posted when first printed.
void InsertAccounting(Database& db, const QString& company)
{
    struct Account {
        const char* code;
        const char* description;
    };
    const Account accounts[] = {
        {"1101", "CAJA GENERAL (EJEMPLO)"},
        {"1102", "BANCO CUENTA CORRIENTE (EJEMPLO)"},
        {"1201", "CUENTAS POR COBRAR CLIENTES (EJEMPLO)"},
        {"1202", "PRIMAS Y DIFERENCIA CAMBIARIA DE CLIENTES (EJEMPLO)"},
        {"1301", "INVENTARIO DE MERCANCIAS (EJEMPLO)"},
        {"1401", "ITBIS RETENIDO POR TARJETAS (EJEMPLO)"},
        {"2101", "ITBIS POR PAGAR (EJEMPLO)"},
        {"2201", "ANTICIPOS DE CLIENTES (EJEMPLO)"},
        {"2301", "INTERESES NO PERCIBIDOS (EJEMPLO)"},
        {"4101", "VENTAS (EJEMPLO)"},
        {"4201", "DESCUENTOS EN VENTAS AL CONTADO (EJEMPLO)"},
        {"4202", "DESCUENTOS EN VENTAS A CREDITO (EJEMPLO)"},
        {"4301", "INTERESES PERCIBIDOS (EJEMPLO)"},
        {"5101", "COSTO DE VENTAS AL CONTADO (EJEMPLO)"},
        {"5102", "COSTO DE VENTAS A CREDITO (EJEMPLO)"},
        {"6101", "CARGOS POR TARJETAS (EJEMPLO)"},
    };
    QList<QVariantList> rows;
    for (const Account& a : accounts)
        rows << QVariantList{company, a.code, a.description, "D"};
    InsertRows(db, QStringLiteral("catalogo_cuentas"), {"cia_codigo", "cat_codigo", "cat_descripcion", "cat_tipo"}, rows);

    db.execute(QStringLiteral("UPDATE parametros_con SET cat_efectivo = ?, cat_inventario = ?, cat_itbis_tarjeta = ?, "
                              "cat_cargo_tarjeta = ?, cat_costo_ventas_contado = ?, cat_costo_ventas_credito = ?, "
                              "cat_cxc_clientes = ?, cat_descto_ventas = ?, cat_descto_ventas_credito = ?, "
                              "cat_itbis_retenido = ?, cat_intereses_percibidos = ?, cat_intereses_nopercibidos = ? "
                              "WHERE cia_codigo = ?"),
               {"1101", "1301", "1401", "6101", "5101", "5102", "1201", "4201", "4202", "2101", "4301", "2301",
                company});
    for (const auto& [type, account, atSave] :
         QList<std::tuple<QString, QString, QString>>{
             {"FT", "4101", "E"}, {"FC", "4101", "E"}, {"FF", "4101", "E"}, {"PV", "4101", "E"}, {"AN", "2201", ""}})
        db.execute(QStringLiteral("UPDATE tipos_documentos SET cat_codigo = ?, tdo_ediario_banco = ? WHERE "
                                  "cia_codigo = ? AND tdo_codigo = ?"),
                   {account, atSave, company, type});
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_modelo_impresion = ?, tdo_formato_impresion = ?, "
                              "tdo_autorizar_imprimir = ? WHERE cia_codigo = ? AND tdo_codigo IN (?, ?, ?)"),
               {"1", "G", "S", company, "FT", "FC", "FF"});
    // FF sells on instalments: its invoices carry a financing breakdown (down payment,
    // instalments, due dates), a down-payment receipt and promissory notes, and their
    // posting writes one receivable instalment per note.
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND "
                              "tdo_codigo = ?"),
               {"S", company, "FF"});
    // The cash sales FC and PV count in the drawer: the cash they take enters the
    // drawer they are rung up at, and its count.
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ? AND "
                              "tdo_codigo IN (?, ?)"),
               {"S", company, "FC", "PV"});
    // PV, the counter sale of the point of sale, is paid through its payment panel:
    // the methods, the cash received and the change given, which the sale keeps.
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND "
                              "tdo_codigo = ?"),
               {"S", company, "PV"});
    // Its receipt prints on the roll; shown on screen (no printer there), on the cash
    // letter layout.
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_modelo_impresion = ?, tdo_formato_impresion = ? "
                              "WHERE cia_codigo = ? AND tdo_codigo = ?"),
               {"1", "P", company, "PV"});
    for (const auto& [method, account] :
         QList<std::pair<QString, QString>>{{"EF", "1101"}, {"TC", "1102"}, {"CK", "1102"}, {"TR", "1102"}})
        db.execute(QStringLiteral("UPDATE formas_pago SET cat_codigo = ? WHERE cia_codigo = ? AND fpa_codigo = ?"),
                   {account, company, method});
}

// Customer 5 bought on instalments: credit invoice FF 1, dated the 15th two months
// ago, owes 3,000.00 in three instalments of 1,000.00 falling due on the 15th of the
// following months, so that a receipt on account finds instalments overdue and to
// come. Its rows are those that posting the invoice writes (one transacciones_cxc
// row per promissory note, the customer's balance raised by the amount); the FF
// counter is past the number, so that the next FF invoice does not take it.
void InsertCreditInvoiceReceivables(Database& db, const QString& company)
{
    const QString customer = QStringLiteral("5");
    const Money instalment = Money::fromWhole(1000);
    const int count = 3;
    InsertRow(db, QStringLiteral("clientes"),
              {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_rnc", "clt_cedula", "clt_direccion",
               "clt_telefono", "clt_estado", "cpa_codigo", "clt_limite_credito", "clt_indicador_contado",
               "clt_paga_itbis", "ncf_codigo", "loc_codigo", "clt_balance", "clt_sexo", "clt_estado_civil",
               "pai_codigo", "clt_aplica_oferta", "clt_aplica_descuento", "tcl_codigo"},
              {company, customer, "CLIENTE A CREDITO DE EJEMPLO", "TRES", "", "00000000005",
               "CALLE DE EJEMPLO NO. 5", "809-000-0005", "A", "CF", 50000, "N", "S", "E32", kLocation,
               (instalment * count).toVariant(), "M", "SOLTERO", "DO", "S", "S", "01"});

    const QDate month = QDate::currentDate().addMonths(-2);
    const QDate invoiceDate(month.year(), month.month(), 15);
    QList<QVariantList> rows;
    for (int k = 1; k <= count; ++k) {
        const QDate due = invoiceDate.addMonths(k);
        rows << QVariantList{company, kLocation, "FF", 1, k, QStringLiteral("0%1").arg(k), customer, "01",
                             invoiceDate, due, instalment.toVariant(), Money().toVariant(), instalment.toVariant(),
                             due.day(), "A", "DOP", 1, instalment.toVariant(), Money().toVariant()};
    }
    InsertRows(db, QStringLiteral("transacciones_cxc"),
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                "cob_codigo", "cxc_fecha", "cxc_fecha_vence", "cxc_monto_original", "cxc_monto_pagado", "cxc_balance",
                "cxc_dia_pago", "cxc_estado", "mon_codigo", "mon_tasa", "cxc_capital", "cxc_interes"},
               rows);
    db.execute(QStringLiteral("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ?"),
               {1, company, kLocation, "FF"});
}

// What a receipt on account needs on the sample: the receivable parameters name RI as
// the receipt window's default type and charge late fees (5 % of an instalment's
// balance per period, after 5 days' grace, set on the division); an income receipt
// and a down-payment receipt count in the drawer (the cash taken at "Recibo de
// Inicial" enters it, as its refund leaves it); customer 5 has its collector and
// seller, which the receipt takes from the customer; the peso has its rate. The type RP takes its payment in a
// breakdown (cash, card, deposit) and writes its own accounting lines at save, from
// the accounting parameters and the accounts named here.
// The customer window numbers new customers from the company's 'clt' counter and
// change requests from 'cdc', both past the sample's codes; every customer has the
// sample's seller, collector and an active status, as the window requires.
void InsertCustomerRecordSetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("status_clientes"), {"cia_codigo", "stc_codigo", "stc_descripcion", "stc_condicion"},
              {company, "01", "ACTIVO", "A"});
    const QVariant lastCode = db.scalar(
        QStringLiteral("SELECT MAX(CAST(clt_codigo AS INTEGER)) FROM clientes WHERE cia_codigo = ?"), {company});
    InsertRows(db, QStringLiteral("secuencias"), {"cia_codigo", "sec_codigo", "sec_ultimo"},
               {{company, "clt", lastCode.toInt()}, {company, "cdc", 0}, {company, "scr", 0}});
    db.execute(QStringLiteral("UPDATE clientes SET ven_codigo = ?, cob_codigo = ?, stc_codigo = ? WHERE cia_codigo = ?"),
               {"01", "01", "01", company});
}

void InsertReceiptSetup(Database& db, const QString& company)
{
    // The receivables inquiry charges by the receivable parameters' rate and grace
    // days: the same 5 % after 5 days as the division.
    db.execute(QStringLiteral("UPDATE parametros_cxc SET tdo_ri = ?, par_cargos_auto = ?, par_cargos = ?, "
                              "par_cargos_gracia = ? WHERE cia_codigo = ?"),
               {"RI", "S", 5, 5, company});
    db.execute(QStringLiteral("UPDATE divisiones SET div_porciento_mora = ?, div_diasgracia_mora = ? WHERE "
                              "cia_codigo = ? AND div_codigo = ?"),
               {5, 5, company, kDivision});
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ? AND "
                              "tdo_codigo IN (?, ?)"),
               {"S", company, "RI", "AN"});
    db.execute(QStringLiteral("UPDATE clientes SET cob_codigo = ?, ven_codigo = ? WHERE cia_codigo = ? AND "
                              "clt_codigo = ?"),
               {"01", "01", company, "5"});
    InsertRow(db, QStringLiteral("tipos_documentos"),
              {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_estado", "tdo_debito_credito",
               "tdo_afecta_cxc", "tdo_afecta_existencia", "tdo_ind_ncf", "tdo_secuencia_auto", "tdo_ind_cuadre_caja",
               "tdo_presentar_desglose", "tdo_ediario_banco", "cat_codigo"},
              {company, "RP", "RECIBO CON DESGLOSE (EJEMPLO)", "RI", "A", "C", "S", "N", "N", "S", "S", "S", "E",
               "1103"});
    InsertRow(db, QStringLiteral("secuencia_documentos_loc"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "sdl_estado"},
              {company, kLocation, "RP", 0, "A"});

    InsertRows(db, QStringLiteral("catalogo_cuentas"), {"cia_codigo", "cat_codigo", "cat_descripcion", "cat_tipo"},
               {{company, "1103", "CAJA DE RECIBOS (EJEMPLO)", "D"},
                {company, "4203", "DESCUENTOS EN RECIBOS (EJEMPLO)", "D"},
                {company, "4302", "RECARGOS POR MORA (EJEMPLO)", "D"},
                {company, "6201", "DIFERENCIAS POR REDONDEO (EJEMPLO)", "D"}});
    db.execute(QStringLiteral("UPDATE parametros_con SET cat_otros_ingresos = ?, cat_descuento_recibos = ?, "
                              "cat_diferencia_redondeo = ? WHERE cia_codigo = ?"),
               {"4302", "4203", "6201", company});

    // A deposit into the company's bank account: the method 'DB' asks for the bank and
    // the account, and posting the receipt writes the deposit into that account under
    // the bank parameters' concept of customer deposits.
    InsertRow(db, QStringLiteral("formas_pago"),
              {"cia_codigo", "fpa_codigo", "fpa_descripcion", "fpa_tipo", "fpa_estado", "fpa_ind_tarjeta",
               "fpa_deposito_transferencia", "cat_codigo"},
              {company, "DB", "DEPOSITO BANCARIO", "BANCO", "A", "N", "D", "1102"});
    InsertRow(db, QStringLiteral("bancos"), {"cia_codigo", "ban_codigo", "ban_descripcion"},
              {company, "01", "BANCO DE EJEMPLO"});
    InsertRow(db, QStringLiteral("bancos_cuentas"),
              {"cia_codigo", "ban_codigo", "cta_numero", "cat_codigo", "cta_descripcion", "cta_dpt_numero", "loc_codigo"},
              {company, "01", 1001, "1102", "CUENTA CORRIENTE (EJEMPLO)", 0, kLocation});
    InsertRow(db, QStringLiteral("conceptos_debitos_creditos"), {"cia_codigo", "cdc_codigo", "cat_codigo", "cdc_descripcion"},
              {company, "DEP", "1103", "DEPOSITOS DE CLIENTES (EJEMPLO)"});
    db.execute(QStringLiteral("UPDATE parametros_bco SET cdc_codigo = ? WHERE cia_codigo = ?"), {"DEP", company});
}

// What a sales return (type DV) needs on the sample: its type writes its accounting
// lines at save on an account of sales returns and counts in the drawer, so that a
// return names the drawer it is taken at (the open drawer 01). DV touches receivables:
// what a return gives back is credited to the customer, and when the invoice was paid
// partly by advance the advance is owed back on a refund receipt of the type RD,
// numbered at the location. A return's type touches receivables as its invoice's does:
// the cash sales FC and PV are returned with DM, which leaves receivables alone and
// pays the cash back out of the drawer, with DV's e-NCF type and accounts.
void InsertReturnSetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("catalogo_cuentas"), {"cia_codigo", "cat_codigo", "cat_descripcion", "cat_tipo"},
              {company, "4102", "DEVOLUCIONES EN VENTAS (EJEMPLO)", "D"});
    db.execute(QStringLiteral("UPDATE tipos_documentos SET cat_codigo = ?, tdo_ediario_banco = ?, "
                              "tdo_ind_cuadre_caja = ? WHERE cia_codigo = ? AND tdo_codigo IN (?, ?)"),
               {"4102", "E", "S", company, "DV", "DM"});
    // A return and a credit note are saved pending and posted by their first print.
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_autorizar = ? WHERE cia_codigo = ? AND "
                              "tdo_codigo IN (?, ?, ?)"),
               {"S", company, "DV", "DM", "NC"});
    InsertRow(db, QStringLiteral("tipos_documentos"),
              {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_estado", "tdo_debito_credito",
               "tdo_afecta_cxc", "tdo_afecta_existencia", "tdo_ind_ncf", "tdo_secuencia_auto"},
              {company, "RD", "RECIBO POR DEVOLUCION (EJEMPLO)", "RI", "A", "C", "S", "N", "N", "S"});
    InsertRow(db, QStringLiteral("secuencia_documentos_loc"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "sdl_estado"},
              {company, kLocation, "RD", 0, "A"});
    db.execute(QStringLiteral("UPDATE parametros_fac SET tdo_recibo_devolucion = ? WHERE cia_codigo = ?"),
               {"RD", company});
}

// What a credit note (type NC) needs on the sample: the billing parameters' credit-note
// article, taxed and outside the stock, whose price is the amount credited, and a
// payment method on credit (fpa_afecta_cxc 'S') for the note to name.
void InsertCreditNoteSetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("articulos"),
              {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo", "art_ind_impuesto",
               "art_porciento_itbis", "art_controla_existencia", "art_estado"},
              {company, kInventoryType, "NC", "NOTA DE CREDITO (EJEMPLO)", "UND", "S", 18, "N", "A"});
    db.execute(QStringLiteral("UPDATE parametros_fac SET art_codigo_nc = ? WHERE cia_codigo = ?"), {"NC", company});
    InsertRow(db, QStringLiteral("formas_pago"),
              {"cia_codigo", "fpa_codigo", "fpa_descripcion", "fpa_tipo", "fpa_estado", "fpa_ind_tarjeta",
               "fpa_deposito_transferencia", "fpa_afecta_cxc"},
              {company, "CA", "CREDITO A CUENTA", "CREDITO", "A", "N", "N", "S"});
}

// What notes on account need on the sample: the credit note on account CC (the note
// window's default, posted at save, with its own accounting lines) and the debit note
// ND posted at save too; the refund of a down payment DI, named by the billing
// parameters, which pays the refund out of the drawer; both on the concept NCC of an
// account of their own.
void InsertNoteOnAccountSetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("catalogo_cuentas"), {"cia_codigo", "cat_codigo", "cat_descripcion", "cat_tipo"},
              {company, "4103", "NOTAS A CLIENTES (EJEMPLO)", "D"});
    InsertRow(db, QStringLiteral("conceptos_debitos_creditos"), {"cia_codigo", "cdc_codigo", "cat_codigo", "cdc_descripcion"},
              {company, "NCC", "4103", "AJUSTES A CLIENTES (EJEMPLO)"});
    const QStringList columns{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_estado",
                              "tdo_debito_credito", "tdo_afecta_cxc", "tdo_afecta_existencia", "tdo_ind_ncf",
                              "tdo_secuencia_auto", "tdo_autorizar", "tdo_ediario_banco", "tdo_ind_cuadre_caja",
                              "cat_codigo"};
    InsertRows(db, QStringLiteral("tipos_documentos"), columns,
               {{company, "CC", "NOTA DE CREDITO A CUENTA (EJEMPLO)", "NC", "A", "C", "S", "N", "N", "S", "N", "E",
                 "N", "4103"},
                {company, "DI", "DEVOLUCION DE INICIAL (EJEMPLO)", "NC", "A", "C", "S", "N", "N", "S", "N", "E", "S",
                 "4103"}});
    InsertRows(db, QStringLiteral("secuencia_documentos_loc"),
               {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "sdl_estado"},
               {{company, kLocation, "CC", 0, "A"}, {company, kLocation, "DI", 0, "A"}});
    db.execute(QStringLiteral("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_ediario_banco = ?, cat_codigo = ? "
                              "WHERE cia_codigo = ? AND tdo_codigo = ?"),
               {"N", "E", "4103", company, "ND"});
    db.execute(QStringLiteral("UPDATE parametros_cxc SET tdo_nc_nd = ? WHERE cia_codigo = ?"), {"CC", company});
    db.execute(QStringLiteral("UPDATE parametros_fac SET tdo_devolucion_inicial = ? WHERE cia_codigo = ?"),
               {"DI", company});
}

// A transport vehicle (a truck of 5 tons owned by the company customer 4) and a driver,
// for the delivery notes of the sample's invoices.
void InsertDeliverySetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("medios_transporte"),
              {"cia_codigo", "mtr_codigo", "mtr_descripcion", "clt_codigo", "mtr_capacidad", "mtr_modelo", "mtr_placa",
               "mtr_color"},
              {company, "01", "CAMION DE REPARTO (EJEMPLO)", "4", 5, "DAIHATSU DELTA", "L000001", "BLANCO"});
    InsertRow(db, QStringLiteral("choferes"), {"cia_codigo", "cho_codigo", "cho_nombres"},
              {company, "01", "CHOFER DE EJEMPLO"});
}

// The delivery notes' document type CO, numbered at the location and named in the
// billing parameters; making notes at an invoice's first print (PAR_SF_CONDUCE) stays
// off. A note takes its goods out of the warehouse (the invoice left them pending).
// The notes print on the half-letter report (not on a roll) with the location's
// headings, and show their preview: the sample names no printer for them.
void InsertDeliveryNoteSetup(Database& db, const QString& company)
{
    InsertRow(db, QStringLiteral("tipos_documentos"),
              {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_estado", "tdo_afecta_cxc",
               "tdo_afecta_existencia", "tdo_ind_ncf", "tdo_secuencia_auto", "tdo_formato_impresion",
               "tdo_ind_encabezados", "tdo_vista_previa", "tdo_msg_pie_pagina"},
              {company, "CO", "CONDUCE (EJEMPLO)", "CO", "A", "N", "S", "N", "S", "R", "S", "S",
               "Revise su mercancia al recibirla."});
    InsertRow(db, QStringLiteral("secuencia_documentos_loc"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "sdl_estado"},
              {company, kLocation, "CO", 0, "A"});
    db.execute(QStringLiteral("UPDATE parametros_fac SET par_tdo_codigo_conduces = ?, par_sf_conduce = ? WHERE "
                              "cia_codigo = ?"),
               {"CO", "N", company});
}

// The customer notes' note type (a collection follow-up whose commitment may lie up to
// 15 days after the note) and next step.
void InsertCustomerNoteSetup(Database& db, const QString& company, int status)
{
    // A note type's number is unique across the companies.
    InsertRow(db, QStringLiteral("status_nota"),
              {"status_notaid", "cia_codigo", "descripcion", "estado", "maximo_dias", "aplica_seguimiento_cliente"},
              {status, company, "SEGUIMIENTO DE COBRO", "A", 15, "S"});
    InsertRow(db, QStringLiteral("accion"), {"cia_codigo", "codigo_accion", "descripcion_accion"},
              {company, 1, "LLAMAR AL CLIENTE"});
}

}  // namespace

void CreateSampleCustomerNote(Database& db)
{
    Transaction tx(db);
    const QDate month = QDate::currentDate().addMonths(-1);
    const QDate noteDate(month.year(), month.month(), 16);
    InsertRow(db, QStringLiteral("nota_cliente"),
              {"cia_codigo", "ncl_codigo", "loc_codigo", "clt_codigo", "ncl_fecha", "ncl_fecha_relacion", "status_notaid",
               "codigo_accion", "ncl_estado", "ncl_referencia", "ncl_comentario", "ncl_contacto", "usr_codigo",
               "ven_codigo", "cob_codigo"},
              {kCompany, 1, kLocation, "5", noteDate, noteDate.addDays(7), 1, 1, "A", "FF-1",
               QStringLiteral("El cliente promete pagar la primera cuota vencida de la factura FF-1 en una semana."),
               QString(), "ADMIN", "01", "01"});
    db.execute(QStringLiteral("DELETE FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?"), {kCompany, "CRM"});
    InsertRow(db, QStringLiteral("secuencias"), {"cia_codigo", "sec_codigo", "sec_ultimo"}, {kCompany, "CRM", 1});
    tx.commit();
}

void CreateSampleChangeRequest(Database& db)
{
    Transaction tx(db);
    const std::optional<Row> customer =
        db.row(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"), {kCompany, "5"});
    if (!customer)
        throw DatabaseError(QStringLiteral("El cliente 5 del ejemplo no existe."));
    // The request is a copy of the customer with the changes asked for.
    Row request;
    for (const char* column :
         {"clt_nombres", "clt_apellidos", "clt_cedula", "clt_rnc", "tcl_codigo", "ven_codigo", "cob_codigo",
          "cpa_codigo", "stc_codigo", "clt_paga_itbis", "clt_limite_credito", "clt_balance"})
        request.insert(QString::fromLatin1(column), customer->value(QString::fromLatin1(column)));
    const QList<std::pair<const char*, QVariant>> values{
        {"cia_codigo", kCompany},
        {"clt_codigo", "1"},
        {"codigo_cliente", "5"},
        {"clt_fecha_ingreso", db.serverDate()},
        {"clt_estado", "P"},
        {"usr_codigo", "CAJERO"},
        {"loc_codigo", kLocation},
        {"clt_ind_facturada", "N"},
        {"clt_casa_propia_alquilada", "P"},
        {"clt_direccion", "AV. INDEPENDENCIA NO. 55"},
        {"clt_telefono", "809-555-0155"},
        {"clt_observaciones", "SE MUDO: DIRECCION Y TELEFONO NUEVOS"}};
    for (const auto& [column, value] : values)
        request.insert(QString::fromLatin1(column), value);
    db.insert(BaseTable(QStringLiteral("solicitud_cambio_datos_cliente")), request);
    db.execute(QStringLiteral("UPDATE secuencias SET sec_ultimo = ? WHERE cia_codigo = ? AND sec_codigo = ?"),
               {1, kCompany, "cdc"});
    tx.commit();
}

namespace {

// One company of the sample with the whole of its setup; the note type of the n-th
// company (from 0) is number n + 1, unique across them.
void InsertSampleCompany(Database& db, int n, const QString& certificateFolder, const SampleCertificate& certificate)
{
    const SampleCompany& sample = kSampleCompanies[n];
    const QString company = QString::fromLatin1(sample.code);
    InsertCompany(db, sample, certificateFolder, certificate);
    InsertNumbering(db, company);
    InsertArticles(db, company);
    InsertCustomersAndPayments(db, company);
    InsertParameters(db, company);
    InsertAccounting(db, company);
    InsertCreditInvoiceReceivables(db, company);
    InsertCustomerRecordSetup(db, company);
    InsertReceiptSetup(db, company);
    InsertReturnSetup(db, company);
    InsertCreditNoteSetup(db, company);
    InsertNoteOnAccountSetup(db, company);
    InsertDeliverySetup(db, company);
    InsertDeliveryNoteSetup(db, company);
    InsertCustomerNoteSetup(db, company, n + 1);
    if (*sample.transparentInterest)
        db.execute(QStringLiteral("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?"),
                   {sample.transparentInterest, company});
    if (sample.monthlyInterest != 0)
        db.execute(QStringLiteral("UPDATE parametros_fac SET par_porciento_interes = ? WHERE cia_codigo = ?"),
                   {sample.monthlyInterest, company});
}

}  // namespace

void CreateSampleOtherCompanies(Database& db)
{
    Transaction tx(db);
    // Their locations sign with the certificate of company 01's location.
    const std::optional<Row> location =
        db.row(QStringLiteral("SELECT * FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"), {kCompany, kLocation});
    if (!location)
        throw DatabaseError(QStringLiteral("La localidad del ejemplo no existe."));
    SampleCertificate certificate;
    certificate.path = location->value(QStringLiteral("rutaynombrecertificado"));
    certificate.password = location->value(QStringLiteral("clavecertificado"));
    certificate.expires = location->value(QStringLiteral("certificado_fecha_vence"));
    certificate.summaryFolder = location->value(QStringLiteral("rutafacturacionecf_250"));
    const QString folder = location->text(QStringLiteral("rutafacturacionecf"));
    for (int n = 1; n < int(std::size(kSampleCompanies)); ++n)
        InsertSampleCompany(db, n, folder, certificate);
    tx.commit();
}

void CreateSampleData(Database& db, const SampleOptions& options)
{
    Transaction tx(db);
    InsertSharedRows(db);
    InsertSampleCompany(db, 0, options.certificateFolder, MakeSampleCertificate(options));
    if (options.otherCompanies)
        CreateSampleOtherCompanies(db);
    if (options.invoiceToReturn) {
        CreateSampleInvoiceToReturn(db);
        CreateSampleInvoiceAwaitingDelivery(db);
        CreateSampleCustomerNote(db);
        CreateSampleChangeRequest(db);
    }
    tx.commit();
}

namespace {

// What posting a credit invoice of the type FT on the term 30 leaves in receivables:
// the customer's balance raised by its net, and one receivable of the whole net due
// after the 30 days of its term.
void InsertPostedCreditInvoiceReceivable(Database& db, qint64 number, const QString& customer, const QDate& date,
                                         Money net)
{
    const Money zero;
    db.execute(QStringLiteral("UPDATE clientes SET clt_balance = COALESCE(clt_balance, 0) + ? WHERE cia_codigo = ? "
                              "AND clt_codigo = ?"),
               {net.toVariant(), kCompany, customer});
    const QDate due = date.addDays(30);
    InsertRow(db, QStringLiteral("transacciones_cxc"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
               "cob_codigo", "cxc_fecha", "cxc_fecha_vence", "cxc_monto_original", "cxc_monto_pagado", "cxc_balance",
               "cxc_dia_pago", "cxc_estado", "mon_codigo", "mon_tasa", "cxc_capital", "cxc_interes"},
              {kCompany, kLocation, "FT", number, 1, "01", customer, "01", date, due, net.toVariant(),
               zero.toVariant(), net.toVariant(), due.day(), "A", "DOP", 1, zero.toVariant(), zero.toVariant()});
}

}  // namespace

void CreateSampleInvoiceAwaitingDelivery(Database& db)
{
    Transaction tx(db);
    const qint64 number = 2;
    const QDate date = QDate::currentDate();
    InsertRow(db, QStringLiteral("facturas"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "ven_codigo",
               "cpa_codigo", "alm_codigo", "fac_concepto", "fac_bruto", "fac_descuento", "fac_subtotal",
               "fac_impuesto", "fac_neto", "fac_estado", "mon_codigo", "mon_tasa"},
              {kCompany, kLocation, "FT", number, date, "4", "01", "30", kWarehouse, "VENTA CON RETIRO (EJEMPLO)",
               Money::fromWhole(1640).toVariant(), Money().toVariant(), Money::fromWhole(1640).toVariant(),
               Money::parse(QStringLiteral("295.20")).toVariant(), Money::parse(QStringLiteral("1935.20")).toVariant(),
               "A", "DOP", 1});
    // Both lines marked RETIRO: every unit still waits for a delivery note.
    const QStringList lineColumns{"cia_codigo",   "loc_codigo",    "tdo_codigo",           "fac_codigo",
                                  "dfa_item",     "dfa_fecha",     "alm_codigo",           "art_codigo",
                                  "unm_codigo",   "tpi_codigo",    "dfa_cantidad",         "dfa_cantidad_devuelta",
                                  "dfa_pendientes", "dfa_entregar", "dfa_entregadas",      "dfa_precio",
                                  "dfa_bruto",    "dfa_subtotal",  "dfa_impuesto",         "dfa_neto",
                                  "dfa_estado",   "dfa_porciento_itbis"};
    const auto line = [&](int item, const char* article, double quantity, double price, const char* gross,
                          const char* tax, const char* net) {
        return QVariantList{kCompany, kLocation, "FT", number, item, date, kWarehouse, article, "UND",
                            kInventoryType, quantity, 0, quantity, 0, 0, price,
                            Money::parse(QString::fromLatin1(gross)).toVariant(),
                            Money::parse(QString::fromLatin1(gross)).toVariant(),
                            Money::parse(QString::fromLatin1(tax)).toVariant(),
                            Money::parse(QString::fromLatin1(net)).toVariant(), "A", 18};
    };
    InsertRows(db, QStringLiteral("facturas_detalle"), lineColumns,
               {line(1, "0001", 4, 250, "1000", "180", "1180"), line(2, "0002", 2, 320, "640", "115.20", "755.20")});
    // Posted: a credit sale owed by the customer (its goods leave the warehouse with
    // their delivery notes).
    InsertPostedCreditInvoiceReceivable(db, number, QStringLiteral("4"), date,
                                        Money::parse(QStringLiteral("1935.20")));
    db.execute(QStringLiteral("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ? AND tdo_secuencia < ?"),
               {number, kCompany, kLocation, "FT", number});
    tx.commit();
}

void CreateSampleInvoiceToReturn(Database& db)
{
    Transaction tx(db);
    const QString customer = QStringLiteral("4");
    const qint64 number = 1;
    const QString ncf = QStringLiteral("E310000000001");
    const QDate date = QDate::currentDate();
    const double quantity = 3;
    const double price = 395.00;
    const double unitCost = 290.00;
    const Money gross = Money::fromWhole(1185);
    const Money tax = Money::parse(QStringLiteral("213.30"));
    const Money net = gross + tax;
    const Money cost = Money::fromWhole(870);
    const Money zero;

    InsertRow(db, QStringLiteral("facturas"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "clt_nombres",
               "clt_direccion", "clt_telefono", "ven_codigo", "cpa_codigo", "alm_codigo", "caj_codigo", "fac_concepto",
               "fac_bruto", "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto", "fac_costo", "fac_estado",
               "fac_ind_impresa", "ncf_codigo", "fac_ncf", "mon_codigo", "mon_tasa", "ven_comision", "fac_tipo_precio",
               "tdo_codigo_referencia", "fecha_add"},
              {kCompany, kLocation, "FT", number, date, customer, "EMPRESA CLIENTE DE EJEMPLO, S.R.L.",
               "CALLE DE EJEMPLO NO. 4", "809-000-0003", "01", "30", kWarehouse, "01", "VENTA A CREDITO (EJEMPLO)",
               gross.toVariant(), zero.toVariant(), gross.toVariant(), tax.toVariant(), net.toVariant(),
               cost.toVariant(), "A", "S", "E31", ncf, "DOP", 1, 0, "2", "", date});
    // The sale's id: the database numbers it, or (SQLite) the dialect's next number.
    const QString nextId = db.dialect().nextIdentityValueQuery(QStringLiteral("facturas"), QStringLiteral("facturaid"));
    if (!nextId.isEmpty())
        db.execute(QStringLiteral("UPDATE facturas SET facturaid = ? WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND fac_codigo = ?"),
                   {db.scalar(nextId).toLongLong(), kCompany, kLocation, "FT", number});
    InsertRow(db, QStringLiteral("facturas_detalle"),
              {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "dfa_fecha", "alm_codigo",
               "art_codigo", "unm_codigo", "tpi_codigo", "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_pendientes",
               "dfa_entregar", "dfa_entregadas", "dfa_precio", "dfa_precio_sin_interes", "dfa_precio_itbis",
               "dfa_bruto", "dfa_pdescuento", "dfa_descuento", "dfa_subtotal", "dfa_impuesto", "dfa_neto",
               "dfa_costo_unitario", "dfa_costo_total", "dfa_estado", "dfa_porciento_itbis", "art_despacho_conduce",
               "dfa_debajo_precio_minimo", "dfa_sin_existencia"},
              {kCompany, kLocation, "FT", number, 1, date, kWarehouse, "0004", "UND", kInventoryType, quantity, 0, 0,
               0, quantity, price, price, price, gross.toVariant(), 0, zero.toVariant(), gross.toVariant(),
               tax.toVariant(), net.toVariant(), unitCost, cost.toVariant(), "A", 18, "N", "N", "N"});

    // Posting took the goods out of the warehouse, raised the customer's balance and
    // wrote one receivable of the whole net after the 30 days of its term.
    db.execute(QStringLiteral("UPDATE articulos_almacen SET ara_existencia = ara_existencia - ? WHERE cia_codigo = ? "
                              "AND tpi_codigo = ? AND alm_codigo = ? AND art_codigo = ?"),
               {quantity, kCompany, kInventoryType, kWarehouse, "0004"});
    InsertPostedCreditInvoiceReceivable(db, number, customer, date, net);

    // The sale's entry: the customers' receivable and the cost against sales, ITBIS and
    // inventory; posted with the invoice.
    QList<QVariantList> entry;
    const QList<std::tuple<QString, Money, Money>> lines{{"1201", net, zero},
                                                         {"5102", cost, zero},
                                                         {"4101", zero, gross},
                                                         {"2101", zero, tax},
                                                         {"1301", zero, cost}};
    int item = 0;
    for (const auto& [account, debit, credit] : lines)
        entry << QVariantList{kCompany, kLocation, "FT", number, ++item, date, account, "", debit.toVariant(),
                              credit.toVariant(), "", "A"};
    InsertRows(db, QStringLiteral("facturas_detalle_contable"),
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "tdc_item", "tdc_fecha", "cat_codigo",
                "cco_codigo", "tdc_debito", "tdc_credito", "tdc_referencia", "tdc_estado"},
               entry);

    // The numbers it took: the next FT invoice and the next E31 e-NCF come after them.
    db.execute(QStringLiteral("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ?"),
               {number, kCompany, kLocation, "FT"});
    db.execute(QStringLiteral("UPDATE clases_documentos SET ncf_secuencia = ?, cld_estado = ? WHERE cia_codigo = ? "
                              "AND cld_codigo = ? AND ncf_codigo = ?"),
               {ncf.mid(3), "I", kCompany, "FT", "E31"});
    db.execute(QStringLiteral("UPDATE comprobantes_fiscales SET ncf_estado = ? WHERE cia_codigo = ? AND "
                              "ncf_codigo = ?"),
               {"I", kCompany, "E31"});
    tx.commit();
}

bool SampleCertificatePending(const QString& certificatePath)
{
    return !certificatePath.isEmpty() && QFileInfo::exists(PendingMarkerPath(certificatePath));
}

bool MakePendingSampleCertificate(const QString& certificatePath, const QString& password)
{
    if (!SampleCertificatePending(certificatePath))
        return false;
    // One maker at a time: threads of this process by the mutex, other processes
    // (another start of the program on the same folder) by the lock file; whoever
    // comes second finds the marker gone and the file made.
    const std::lock_guard<std::mutex> guard(PendingCertificateMutex());
    QLockFile lock(certificatePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(60 * 1000);
    if (!lock.lock())
        throw UserError(QStringLiteral("No se pudo crear el certificado de ejemplo: ") + certificatePath);
    QFile marker(PendingMarkerPath(certificatePath));
    if (!marker.open(QIODevice::ReadOnly))
        return false;  // made while this one waited
    bool ok = false;
    const qint64 seconds = marker.readAll().trimmed().toLongLong(&ok);
    marker.close();
    if (!ok)
        throw UserError(QStringLiteral("No se pudo crear el certificado de ejemplo: ") + marker.fileName());
    WriteSelfSignedCertificate(certificatePath, password, QDateTime::fromSecsSinceEpoch(seconds));
    if (!marker.remove())
        qWarning("No se pudo borrar la marca del certificado de ejemplo: %s", qPrintable(marker.fileName()));
    return true;
}

}  // namespace quorbit
