#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QFormLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace quorbit {

class DataControls;
class DataSet;
class FieldExits;
class Tfdatamodulo;
struct SessionContext;

// The block of customer fields repeated by the customer, change-request and
// credit-application windows: the identity and contact edits of the header and the
// code fields with their lookups, each bound to a column of the host's customer data
// set. A code field's exit clears its description box and, for a non-blank code,
// shows the lookup's answer; the province records SearchProvinceCode (the sector's
// F5 then lists its sectors) and the sector fills a blank collector and group while
// the row is being edited. The host places the widgets and names the controls that
// differ (the verifier edit); the controls keep the names the windows share, so tests
// and F5 find them.
class CustomerPanel : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString verifierEdit = QStringLiteral("DBEdit3");
        // The customer window also looks the referring customer up and sets the state
        // from the status.
        bool customerMaster = true;
        // A sector left while editing fills a blank province, collector and group.
        bool sectorDefaults = true;
        // The caption of the landmark (clt_descripcion).
        QString landmarkCaption = QStringLiteral("Descripcion");
        // The header shows "Tiempo Viviendo" (a column the credit applications lack).
        bool timeLivingThere = true;

        // The panel of a window that holds a copy of a customer (a credit application,
        // a change request) rather than the customer: no referring customer, no sector
        // defaults, the landmark captioned "Ubicación".
        static Options CustomerCopy(const QString& verifierEdit);
    };

    CustomerPanel(Tfdatamodulo& dm, DataSet& customer, DataControls& controls, FieldExits& exits, Options options,
                  QObject* parent = nullptr);

    // The header: names, company name, contact, owner, address, telephones, landmark,
    // fax, cédula, RNC, nickname and time living there.
    QWidget* header();
    // The code fields of the general page (location, province, sector, type, seller,
    // collector, group, verifier) and of the other page (payment term, status and, in
    // the customer window, the referring customer), each with its description box.
    QWidget* generalLookups();
    QWidget* otherLookups();

    // The personal fields of the other page, in this order: civil state and sex (lists
    // of their captions), birth date and the tax check, bound to the host's data set
    // under the object names the host gives them.
    struct PersonalFieldNames {
        QString civilState;
        QString sex;
        QString birthDate;
        QString paysTax;
    };
    void addPersonalFields(QFormLayout* form, const PersonalFieldNames& names);

    // Runs every description handler, in the order the window shows a customer. A
    // quiet refresh says nothing of codes that no longer exist: their boxes stay empty.
    void refreshDescriptions(bool quiet = false);
    // Runs the exit of one code field (by object name).
    void exitField(const QString& objectName);

    QLineEdit* edit(const QString& objectName) const;
    // Puts the cursor (after the current event) in the panel's control of a customer
    // column a refusal names (cédula, RNC, type, collector, seller); false when the
    // panel has none.
    bool focusColumn(const QString& column);
    // Hides a code field with its caption and description box.
    void hideLookup(const QString& objectName);

private:
    struct Lookup {
        QString field;        // object name of the code edit
        QString column;
        QString caption;
        QString description;  // object name of the description box
        // The code's description; `message` says whether a missing code is reported.
        std::function<QString(SessionContext ctx, bool message, const QString& code)> find;
    };
    QWidget* lookups(const QList<Lookup>& rows);
    void runLookup(const Lookup& lookup, bool quiet = false);
    void sectorDefaults();

    Tfdatamodulo& m_dm;
    DataSet& m_customer;
    DataControls& m_controls;
    FieldExits& m_exits;
    Options m_options;
    QList<Lookup> m_general;
    QList<Lookup> m_other;
    QList<QWidget*> m_widgets;
};

// Shows a window of a customer copy read-only, as its approval does: every line edit
// read-only but those `stillEditable` keeps, every list and check box disabled.
void ShowCustomerCopyReadOnly(QWidget* window, const std::function<bool(const QLineEdit*)>& stillEditable);

}  // namespace quorbit
