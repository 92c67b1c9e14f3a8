/*
 * Builds the edit boxes, code lookups and personal fields of a customer and keeps the description
 * beside each code up to date. Two tables filled in the constructor drive the lookups: lookups()
 * makes the controls for each entry and ties leaving the code to exitField(), which finds the
 * entry by control name and has runLookup() write the description. The boxes made by header() and
 * lookups() are remembered in m_widgets, where edit() finds them by name, so a lookup whose boxes
 * are not built does nothing. The tables are also addressed by index, so their order matters.
 */
#include "receivables/ui/CustomerPanel.h"

#include "platform/DataSet.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/FormEdits.h"
#include "receivables/CustomerStoreRules.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QHash>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace quorbit {

namespace {

// `caption`: the box's caption, which a refusal of what is typed in it names.
QLineEdit* boundEdit(DataControls& controls, const QString& name, const QString& column, bool upper,
                     const QString& caption = {})
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // The typed length is limited to the column's width in the clientes table, and left at Qt's
    // own limit when no width is known. The name is lowered because the tables here spell columns
    // in mixed case.
    if (const int width = ColumnWidth(QStringLiteral("clientes"), column.toLower()); width > 0)
        e->setMaxLength(width);
    controls.bind(e, column, upper, caption);
    return e;
}

}  // namespace

// Settings for a window that holds a copy of the customer: without the referring customer, without
// the state that follows the status, and without values filled in from the sector.
CustomerPanel::Options CustomerPanel::Options::CustomerCopy(const QString& verifierEdit)
{
    Options options;
    options.verifierEdit = verifierEdit;
    options.customerMaster = false;
    options.sectorDefaults = false;
    options.landmarkCaption = QStringLiteral("Ubicación");
    return options;
}

CustomerPanel::CustomerPanel(Tfdatamodulo& dm, DataSet& customer, DataControls& controls, FieldExits& exits,
                             Options options, QObject* parent)
    : QObject(parent)
    , m_dm(dm)
    , m_customer(customer)
    , m_controls(controls)
    , m_exits(exits)
    , m_options(std::move(options))
{
    // The lookup functions are kept in the tables and run long after the constructor, so the data
    // module and the record they point to must outlive the panel. The company is asked for at each
    // call, so a change of it in the session is followed.
    Tfdatamodulo* module = &dm;
    auto company = [module] { return module->session().CurrentCompany; };
    DataSet* row = &customer;
    // sectorDefaults() uses positions 1 (province), 5 (collector) and 6 (group), and
    // refreshDescriptions() uses 0 to 7. Inserting or moving an entry means changing those numbers
    // as well.
    m_general = {
        {"DBEdit13", "Loc_codigo", "Localidad", "editlocalidad",
         [module](SessionContext, bool message, const QString& c) { return FindLocation(*module, c, message).text; }},
        {"DBEdit14", "Pro_codigo", "Provincia", "editprovincia",
         [company](SessionContext ctx, bool, const QString& c) { return FindProvince(ctx, company(), c).text; }},
        {"DBEdit15", "Sec_codigo", "Sector", "editsector",
         [company, row](SessionContext ctx, bool, const QString& c) {
             // A sector is looked up within a province, read from the record at that moment, so
             // the province has to be in the record first.
             return FindSector(ctx, company(), row->current().text(QStringLiteral("pro_codigo")), c).text;
         }},
        {"DBEdit16", "Tcl_codigo", "Tipo Cliente", "edittipocliente",
         [](SessionContext ctx, bool message, const QString& c) { return FindCustomerType(ctx, c, message).text; }},
        {"DBEdit17", "Ven_codigo", "Vendedor", "editvendedor",
         [](SessionContext ctx, bool message, const QString& c) { return FindSeller(ctx, c, message).text; }},
        {"DBEdit18", "Cob_codigo", "Cobrador", "editcobrador",
         [](SessionContext ctx, bool, const QString& c) { return FindCollector(ctx, c).text; }},
        {"DBEdit4", "CGR_CODIGO", "Grupo", "editgrupo",
         [](SessionContext ctx, bool, const QString& c) { return FindCustomerGroup(ctx, c).text; }},
        {m_options.verifierEdit, "VER_CODIGO", "Verificador", "Editverificador",
         [](SessionContext ctx, bool, const QString& c) { return FindVerifier(ctx, c).text; }},
    };
    m_other = {
        {"DBEdit34", "CPA_CODIGO", "Condicion Pago", "editcondicionpago",
         [](SessionContext ctx, bool message, const QString& c) { return FindPaymentTerm(ctx, c, message).text; }},
        {"DBEdit35", "STC_CODIGO", "Status", "editstatus",
         [](SessionContext ctx, bool, const QString& c) { return FindCustomerStatus(ctx, c).text; }},
    };
    // This entry lands at index 2 and exists only for the customer master, which is why
    // refreshDescriptions() checks the size before using it.
    if (m_options.customerMaster)
        m_other.append({"editclt_referencia", "CLT_REFERENCIA", "Cliente de referencia", "editclientereferencia",
                        [](SessionContext ctx, bool message, const QString& c) {
                            return FindCustomer(ctx, c, message).text;
                        }});
}

QWidget* CustomerPanel::header()
{
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    struct Field {
        const char* name;
        const char* column;
        const char* caption;
    };
    // The entry without a caption takes the landmark caption from the options, as its wording
    // differs between windows.
    static const Field fields[] = {
        {"editClt_nombres", "Clt_nombres", "Nombre"},        {"editclt_apellidos", "Clt_apellidos", "Apellidos"},
        {"DBEdit31", "CLT_RAZON_SOCIAL", "Razon Social"},    {"DBEdit32", "CLT_CONTACTO", "Contacto"},
        {"DBEdit33", "CLT_PROPIETARIO", "Propietario"},      {"editdireccion", "Clt_direccion", "Direccion"},
        {"edittelefono", "Clt_telefono", "Telefono"},        {"editcelular", "Clt_celular", "Celular"},
        {"editdescripcion", "Clt_descripcion", nullptr},     {"DBEdit10", "CLT_FAX", "Fax"},
        {"editclt_cedula", "CLT_CEDULA", "Cedula"},          {"DBEdit39", "CLT_RNC", "RNC"},
        {"DBEdit40", "CLT_APODO", "Apodo"},                  {"editCLT_APODO", "CLT_TIEMPO_VIVIENDO", "Tiempo Viviendo"},
    };
    // The boxes bound with the upper flag set; a name added here must match the table above
    // exactly.
    static const QStringList upper{"editClt_nombres", "editclt_apellidos", "DBEdit31", "DBEdit32",
                                   "DBEdit33",        "DBEdit40",          "editCLT_APODO"};
    int i = 0;
    for (const Field& f : fields) {
        const QString name = QLatin1String(f.name);
        // Skipped before the counter moves, so the grid gets no hole.
        if (!m_options.timeLivingThere && name == QLatin1String("editCLT_APODO"))
            continue;
        const QString caption = f.caption ? QString::fromUtf8(f.caption) : m_options.landmarkCaption;
        QLineEdit* e = boundEdit(m_controls, name, QLatin1String(f.column), upper.contains(name), caption);
        // Two boxes to a row, each with its label on the left: for i = 5 (the address) the label
        // goes to row 2, column 2 and the box to row 2, column 3.
        grid->addWidget(new QLabel(caption), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        m_widgets << e;
        ++i;
    }
    return w;
}

QWidget* CustomerPanel::lookups(const QList<Lookup>& rows)
{
    auto* w = new QWidget;
    auto* form = new QGridLayout(w);
    int line = 0;
    for (const Lookup& l : rows) {
        QLineEdit* code = boundEdit(m_controls, l.field, l.column, false);
        code->setProperty("tag", 99);
        code->setProperty("fieldCode", l.column.toUpper());
        // The description is shown only: Enter goes from one code on to the next.
        QLineEdit* description = NewFormEdit(nullptr, l.description, false);
        // The buddy link is also how hideLookup() finds the label again, since no pointer to it is
        // kept.
        auto* label = new QLabel(l.caption);
        label->setBuddy(code);
        form->addWidget(label, line, 0);
        form->addWidget(code, line, 1);
        form->addWidget(description, line, 2);
        m_widgets << code << description;
        // The handler holds its own copy of the name, not the loop's reference, and exitField()
        // looks the entry up again when it runs.
        const QString name = l.field;
        m_exits.add(code, [this, name] { exitField(name); });
        ++line;
    }
    form->setColumnStretch(2, 1);
    return w;
}

QWidget* CustomerPanel::generalLookups() { return lookups(m_general); }
QWidget* CustomerPanel::otherLookups() { return lookups(m_other); }

void CustomerPanel::addPersonalFields(QFormLayout* form, const PersonalFieldNames& names)
{
    // Each caption is paired with itself, so the value and the text shown are the same. Rewording
    // a caption therefore also changes the value it is bound to.
    auto choices = [](const QStringList& captions) {
        QList<std::pair<QString, QString>> list;
        for (const QString& caption : captions)
            list.append({caption, caption});
        return list;
    };
    // These four controls are not added to m_widgets, so edit() and focusColumn() can't reach
    // them.
    auto* civil = new QComboBox;
    civil->setObjectName(names.civilState);
    m_controls.bind(civil, QStringLiteral("CLT_ESTADO_CIVIL"),
                    choices({QStringLiteral("Soltero"), QStringLiteral("Casado"), QStringLiteral("Divorciado(a)"),
                             QStringLiteral("Viudo(a)")}));
    form->addRow(QStringLiteral("Estado Civil"), civil);
    auto* sex = new QComboBox;
    sex->setObjectName(names.sex);
    m_controls.bind(sex, QStringLiteral("CLT_SEXO"), choices({QStringLiteral("Masculino"), QStringLiteral("Femenino")}));
    form->addRow(QStringLiteral("Sexo"), sex);
    auto* birth = new QLineEdit;
    birth->setObjectName(names.birthDate);
    m_controls.bind(birth, QStringLiteral("CLT_FECHA_NACIMIENTO"));
    form->addRow(QStringLiteral("F. Nacimiento"), birth);
    auto* tax = new QCheckBox(QStringLiteral("Paga Impuesto"));
    tax->setObjectName(names.paysTax);
    m_controls.bind(tax, QStringLiteral("CLT_PAGA_ITBIS"));
    form->addRow(QString(), tax);
}

QLineEdit* CustomerPanel::edit(const QString& objectName) const
{
    for (QWidget* w : m_widgets)
        if (w->objectName() == objectName)
            return qobject_cast<QLineEdit*>(w);
    return nullptr;
}

// Expects the column in lower case, as the table is matched exactly. False tells the caller that
// the column is not in the table or that its box was not built, and the focus is then left where
// it is.
bool CustomerPanel::focusColumn(const QString& column)
{
    static const QHash<QString, QString> controls{{QStringLiteral("clt_rnc"), QStringLiteral("DBEdit39")},
                                                  {QStringLiteral("clt_cedula"), QStringLiteral("editclt_cedula")},
                                                  {QStringLiteral("tcl_codigo"), QStringLiteral("DBEdit16")},
                                                  {QStringLiteral("cob_codigo"), QStringLiteral("DBEdit18")},
                                                  {QStringLiteral("ven_codigo"), QStringLiteral("DBEdit17")}};
    QLineEdit* target = controls.contains(column) ? edit(controls.value(column)) : nullptr;
    if (!target)
        return false;
    // The focus is set on the next turn of the event loop, after the handling now under way has
    // finished. With the box as the timer's context, nothing runs if it is destroyed before then.
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
    return true;
}

// Hides the code, its description and its label together. The entry stays in its table, so the
// indexes used elsewhere remain right and its description is still refreshed.
void CustomerPanel::hideLookup(const QString& objectName)
{
    for (const QList<Lookup>* rows : {&m_general, &m_other})
        for (const Lookup& l : *rows) {
            if (l.field != objectName)
                continue;
            QLineEdit* code = edit(l.field);
            if (!code)
                return;
            code->hide();
            if (QLineEdit* description = edit(l.description))
                description->hide();
            for (QLabel* label : code->parentWidget()->findChildren<QLabel*>())
                if (label->buddy() == code)
                    label->hide();
            return;
        }
}

void CustomerPanel::runLookup(const Lookup& lookup, bool quiet)
{
    QLineEdit* description = edit(lookup.description);
    if (!description)
        return;
    // Cleared first, so a blank code doesn't keep the description of the one before. The code is
    // read from the record, not from the box.
    description->clear();
    const QString code = m_customer.current().text(lookup.column.toLower());
    if (code.isEmpty())
        return;
    QString text;
    if (quiet) {
        // Messages go to a prompt of this call's own, so nothing appears on the screen while a
        // record is being shown.
        ScriptedPrompt silent;
        try {
            text = lookup.find(SessionContext{m_dm.db(), m_dm.session(), silent}, false, code);
        } catch (const UserError&) {
            // A missing code leaves its box empty.
        }
    } else {
        // Here a refusal is shown to the user; the text then stays empty and so does the
        // description.
        RunAction(m_dm.prompt(), [&] { text = lookup.find(m_dm.context(), true, code); });
    }
    description->setText(text);
}

void CustomerPanel::exitField(const QString& objectName)
{
    Session& s = m_dm.session();
    for (const QList<Lookup>* rows : {&m_general, &m_other}) {
        for (const Lookup& l : *rows) {
            if (l.field != objectName)
                continue;
            // Remembered in the session as the province left last, from which sectorDefaults()
            // fills a blank one.
            if (l.column.compare(QStringLiteral("pro_codigo"), Qt::CaseInsensitive) == 0)
                s.SearchProvinceCode = m_customer.current().text(QStringLiteral("pro_codigo"));
            // Runs before the sector's own lookup, which searches under the province that this
            // step may just have filled in.
            if (m_options.sectorDefaults && l.column.compare(QStringLiteral("sec_codigo"), Qt::CaseInsensitive) == 0)
                sectorDefaults();
            runLookup(l);
            // The state is derived from the status only in the customer master and only while the
            // record is being changed, so passing through the box while viewing writes nothing.
            if (m_options.customerMaster && l.column.compare(QStringLiteral("stc_codigo"), Qt::CaseInsensitive) == 0
                && m_customer.isEditing()) {
                // An unknown status leaves the state empty here; the save refuses it.
                const QString code = m_customer.current().text(QStringLiteral("stc_codigo"));
                QString state;
                try {
                    state = CustomerStateForStatus(m_dm.context(), code);
                } catch (const Refusal&) {
                }
                // Set in both cases, so an unknown status also clears the state that belonged to
                // the former one.
                m_customer.setField(QStringLiteral("clt_estado"), state);
            }
            return;
        }
    }
}

// A sector left while editing: a blank province takes the one left last, a blank
// collector and group the sector's.
void CustomerPanel::sectorDefaults()
{
    if (!m_customer.isEditing())
        return;
    // A copy taken before any change. The steps below that depend on a value just set read the
    // record again.
    const Row row = m_customer.current();
    const QString sector = row.text(QStringLiteral("sec_codigo"));
    if (sector.isEmpty())
        return;
    // An error in any step is shown and ends the rest; fields already filled stay filled.
    RunAction(m_dm.prompt(), [&] {
        if (row.text(QStringLiteral("pro_codigo")).isEmpty())
            m_customer.setField(QStringLiteral("pro_codigo"), m_dm.session().SearchProvinceCode);
        // The province's description is refreshed before the sector is sought, as its code may
        // have come from the session and not from the user.
        runLookup(m_general.at(1));
        const LookupResult found =
            FindSector(m_dm.context(), m_dm.session().CurrentCompany, m_customer.current().text(QStringLiteral("pro_codigo")), sector);
        // With an unknown sector the collector and the group stay as they are, though a blank
        // province may already have been filled.
        if (!found.found())
            return;
        // Only blanks are filled: a sector with collector 07 leaves a customer who already has 03
        // with 03.
        if (m_customer.current().text(QStringLiteral("cob_codigo")).isEmpty())
            m_customer.setField(QStringLiteral("cob_codigo"), found.value(QStringLiteral("cob_codigo")).toString());
        if (m_customer.current().text(QStringLiteral("cgr_codigo")).isEmpty())
            m_customer.setField(QStringLiteral("cgr_codigo"), found.value(QStringLiteral("cgr_codigo")).toString());
        // Positions 5 and 6 are the collector and the group, whose codes may just have changed.
        runLookup(m_general.at(5));
        runLookup(m_general.at(6));
    });
}

// Runs each lookup the panel has, one after another, and writes nothing to the record. With quiet
// set, codes that are not found leave their descriptions empty without a message for each.
void CustomerPanel::refreshDescriptions(bool quiet)
{
    // type, location, province, sector, seller, collector, verifier, payment term,
    // status, group, referring customer
    static const int generalOrder[] = {3, 0, 1, 2, 4, 5, 7};
    for (int i : generalOrder)
        runLookup(m_general.at(i), quiet);
    runLookup(m_other.at(0), quiet);
    runLookup(m_other.at(1), quiet);
    runLookup(m_general.at(6), quiet);
    if (m_other.size() > 2)
        runLookup(m_other.at(2), quiet);
}

// Works on the controls that exist at the time of the call, at any depth in the window, so it has
// to come after they are built. Text boxes become read-only, so their text can still be selected
// and copied, while combo boxes and check boxes are disabled outright. The function given must be
// set, as it is asked about each text box; the ones it accepts are left as they were.
void ShowCustomerCopyReadOnly(QWidget* window, const std::function<bool(const QLineEdit*)>& stillEditable)
{
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!stillEditable(e))
            e->setReadOnly(true);
    for (QComboBox* box : window->findChildren<QComboBox*>())
        box->setEnabled(false);
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        box->setEnabled(false);
}

}  // namespace quorbit
