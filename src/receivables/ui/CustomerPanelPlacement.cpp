/*
 * Builds the input widgets for one customer, names them, binds them to columns through the
 * DataControls and adds them to three layouts the host supplies. PlaceCustomerPanel is the entry
 * point and the small helpers above it each add one caption with its widget, so the order of its
 * calls is the order on screen. The helper for code fields also records its description box in the
 * returned CustomerPanelFields, which lets the host find a box by column. Nothing here looks a
 * code up or fills a description: that is left to whoever uses the returned pointers.
 */
#include "receivables/ui/CustomerPanelPlacement.h"

#include "platform/ui/DataControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>

namespace quorbit {

namespace {

// Adds a plain bound edit as the next row of the form. The edit is created without a parent;
// adding it to the layout hands it to the widget the layout serves, so the returned pointer must
// not be deleted by the caller.
QLineEdit* edit(QFormLayout* form, DataControls& controls, const QString& caption, const QString& name,
                const QString& column, bool upperCase = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    controls.bind(e, column, upperCase);
    form->addRow(caption, e);
    return e;
}

// A code field with its description box beside it; F5 looks the column up (tag 99).
QLineEdit* code(QFormLayout* form, DataControls& controls, CustomerPanelFields& panel, const QString& caption,
                const QString& name, const QString& column, const QString& descriptionName)
{
    // Only this edit is bound to the data set. The description box beside it has no column, so its
    // text is never stored and has to be refreshed when the code changes.
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setProperty("tag", 99);
    e->setMaximumWidth(90);
    controls.bind(e, column, true);
    auto* description = new QLineEdit;
    description->setObjectName(descriptionName);
    description->setReadOnly(true);
    // Without a focus policy Tab goes from one code straight to the next, and F5 cannot start from
    // a description box.
    description->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout;
    row->addWidget(e);
    // The stretch of 1 gives the description all the width the code edit, held to 90 pixels,
    // leaves over.
    row->addWidget(description, 1);
    form->addRow(caption, row);
    // Keys are lower case because the columns are spelled in mixed case: "Loc_codigo" is found as
    // "loc_codigo" and "CGR_CODIGO" as "cgr_codigo". A second box for the same column would
    // replace the first in the hash.
    panel.descriptions.insert(column.toLower(), description);
    return e;
}

// The identity block: caption and edit pairs, two to a row.
QLineEdit* headerEdit(QGridLayout* grid, DataControls& controls, const QString& caption, const QString& name,
                      const QString& column, bool upperCase = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    controls.bind(e, column, upperCase);
    // The number of fields placed so far is kept on the grid itself as a dynamic property. Unset
    // it reads as 0, so a fresh grid starts at the top left without any setup.
    const int index = grid->property("fields").toInt();
    grid->setProperty("fields", index + 1);
    // Each field takes two grid columns, caption then edit. The fifth field has index 4 and lands
    // in row 2, columns 0 and 1; the sixth has index 5 and lands in row 2, columns 2 and 3.
    const int row = index / 2;
    const int col = (index % 2) * 2;
    grid->addWidget(new QLabel(caption), row, col);
    grid->addWidget(e, row, col + 1);
    return e;
}

}  // namespace

// The layouts are used unchecked, so none may be null. The returned struct only points at widgets
// the layouts' owner keeps and must not outlive them. Inserting a header field shifts all later
// ones by one position, since places are counted and not fixed.
CustomerPanelFields PlaceCustomerPanel(QGridLayout* header, QFormLayout* general, QFormLayout* other, DataControls& controls)
{
    CustomerPanelFields panel;
    panel.names = headerEdit(header, controls, QStringLiteral("Nombre"), QStringLiteral("editClt_nombres"),
                       QStringLiteral("Clt_nombres"), true);
    headerEdit(header, controls, QStringLiteral("Apellidos"), QStringLiteral("editclt_apellidos"),
         QStringLiteral("Clt_apellidos"), true);
    headerEdit(header, controls, QStringLiteral("Apodo"), QStringLiteral("DBEdit40"), QStringLiteral("CLT_APODO"), true);
    panel.cedula = headerEdit(header, controls, QStringLiteral("Cedula"), QStringLiteral("editclt_cedula"),
                        QStringLiteral("CLT_CEDULA"));
    panel.rnc = headerEdit(header, controls, QStringLiteral("RNC"), QStringLiteral("DBEdit39"), QStringLiteral("CLT_RNC"));
    headerEdit(header, controls, QStringLiteral("Razon Social"), QStringLiteral("DBEdit31"), QStringLiteral("CLT_RAZON_SOCIAL"),
         true);
    headerEdit(header, controls, QStringLiteral("Contacto"), QStringLiteral("DBEdit32"), QStringLiteral("CLT_CONTACTO"), true);
    headerEdit(header, controls, QStringLiteral("Propietario"), QStringLiteral("DBEdit33"), QStringLiteral("CLT_PROPIETARIO"),
         true);
    // From here to the fax the upper case flag keeps its default of false, as for the cedula and
    // RNC; the names, nickname, company, contact and owner pass true.
    headerEdit(header, controls, QStringLiteral("Direccion"), QStringLiteral("editdireccion"), QStringLiteral("Clt_direccion"));
    headerEdit(header, controls, QStringLiteral("Ubicación"), QStringLiteral("editdescripcion"),
         QStringLiteral("Clt_descripcion"));
    headerEdit(header, controls, QStringLiteral("Telefono"), QStringLiteral("edittelefono"), QStringLiteral("Clt_telefono"));
    headerEdit(header, controls, QStringLiteral("Celular"), QStringLiteral("editcelular"), QStringLiteral("Clt_celular"));
    headerEdit(header, controls, QStringLiteral("Fax"), QStringLiteral("DBEdit10"), QStringLiteral("CLT_FAX"));

    panel.location = code(general, controls, panel, QStringLiteral("Localidad"), QStringLiteral("DBEdit13"),
                          QStringLiteral("Loc_codigo"), QStringLiteral("editlocalidad"));
    code(general, controls, panel, QStringLiteral("Provincia"), QStringLiteral("DBEdit14"), QStringLiteral("Pro_codigo"),
         QStringLiteral("editprovincia"));
    code(general, controls, panel, QStringLiteral("Sector"), QStringLiteral("DBEdit15"), QStringLiteral("Sec_codigo"),
         QStringLiteral("editsector"));
    code(general, controls, panel, QStringLiteral("Tipo Cliente"), QStringLiteral("DBEdit16"),
         QStringLiteral("Tcl_codigo"), QStringLiteral("edittipocliente"));
    code(general, controls, panel, QStringLiteral("Vendedor"), QStringLiteral("DBEdit17"), QStringLiteral("Ven_codigo"),
         QStringLiteral("editvendedor"));
    code(general, controls, panel, QStringLiteral("Cobrador"), QStringLiteral("DBEdit18"), QStringLiteral("Cob_codigo"),
         QStringLiteral("editcobrador"));
    code(general, controls, panel, QStringLiteral("Grupo"), QStringLiteral("DBEdit4"), QStringLiteral("CGR_CODIGO"),
         QStringLiteral("editgrupo"));
    // The description box is spelled with a capital E, unlike the other boxes. Object names
    // compare case sensitively, so a search by name must use this spelling.
    panel.verifier = code(general, controls, panel, QStringLiteral("Verificador"), QStringLiteral("DBEdit20"),
                          QStringLiteral("VER_CODIGO"), QStringLiteral("Editverificador"));
    edit(general, controls, QStringLiteral("Casa P/A"), QStringLiteral("DBEdit21"),
         QStringLiteral("CLT_CASA_PROPIA_ALQUILADA"), true);
    // A single-line edit, whatever its object name suggests.
    panel.remarks = edit(general, controls, QStringLiteral("Observaciones"), QStringLiteral("DBMemo1"),
                         QStringLiteral("CLT_OBSERVACIONES"));

    // The empty widget fills the field side of the row, which leaves the caption as a heading for
    // the discount percentage and grace days below it.
    other->addRow(QStringLiteral("Descuento por Pronto Pago"), new QWidget);
    edit(other, controls, QStringLiteral("Porciento Descuento"), QStringLiteral("DBEdit5"), QStringLiteral("CLT_DESCUENTO"));
    edit(other, controls, QStringLiteral("Dias Gracia"), QStringLiteral("DBEdit6"), QStringLiteral("CLT_DIAS_DESCUENTO"));
    code(other, controls, panel, QStringLiteral("Condicion Pago"), QStringLiteral("DBEdit34"),
         QStringLiteral("CPA_CODIGO"), QStringLiteral("editcondicionpago"));
    code(other, controls, panel, QStringLiteral("Status"), QStringLiteral("DBEdit35"), QStringLiteral("STC_CODIGO"),
         QStringLiteral("editstatus"));
    edit(other, controls, QStringLiteral("Monto Solicitado"), QStringLiteral("DBEdit7"),
         QStringLiteral("CLT_LIMITE_CREDITO"));
    // Both halves of each choice are the same text, so what the list shows is also the value it
    // exchanges with the column. Rewording a caption therefore changes the stored value, and
    // existing rows would no longer match it.
    auto* civil = new QComboBox;
    civil->setObjectName(QStringLiteral("cbEstadoCivil"));
    QList<std::pair<QString, QString>> civilChoices;
    for (const QString& state : {QStringLiteral("Soltero"), QStringLiteral("Casado"), QStringLiteral("Divorciado(a)"),
                                 QStringLiteral("Viudo(a)")})
        civilChoices.append({state, state});
    controls.bind(civil, QStringLiteral("CLT_ESTADO_CIVIL"), civilChoices);
    other->addRow(QStringLiteral("Estado Civil"), civil);
    auto* sex = new QComboBox;
    sex->setObjectName(QStringLiteral("cbSexo"));
    controls.bind(sex, QStringLiteral("CLT_SEXO"),
                  {{QStringLiteral("Masculino"), QStringLiteral("Masculino")},
                   {QStringLiteral("Femenino"), QStringLiteral("Femenino")}});
    other->addRow(QStringLiteral("Sexo"), sex);
    edit(other, controls, QStringLiteral("F. Nacimiento"), QStringLiteral("DBEdit8"),
         QStringLiteral("CLT_FECHA_NACIMIENTO"));
    auto* tax = new QCheckBox(QStringLiteral("Paga Impuesto"));
    tax->setObjectName(QStringLiteral("chkPagaImpuesto"));
    controls.bind(tax, QStringLiteral("CLT_PAGA_ITBIS"));
    // The row's own caption is empty because the check box carries its text itself.
    other->addRow(QString(), tax);
    edit(other, controls, QStringLiteral("NCF"), QStringLiteral("DBEdit9"), QStringLiteral("NCF_CODIGO"));
    edit(other, controls, QStringLiteral("Ultimo Pago"), QStringLiteral("DBEdit11"),
         QStringLiteral("CLT_FECHA_ULTIMO_PAGO"));
    return panel;
}

}  // namespace quorbit
