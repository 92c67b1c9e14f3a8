#pragma once

#include <QString>

namespace quorbit {

class Database;

struct SampleOptions {
    // Folder where the location's self-signed signing certificate is written
    // (the e-CF folder of the sample location). Empty: no certificate is made.
    QString certificateFolder;
    // Adds the posted credit invoice that a sales return can be made against (see
    // CreateSampleInvoiceToReturn), the invoice that waits for delivery (see
    // CreateSampleInvoiceAwaitingDelivery), customer 5's note (CreateSampleCustomerNote)
    // and the request to change his data (CreateSampleChangeRequest).
    // The program's embedded database has them; the sample that tests build leaves them
    // out, so that the first invoice they save still takes the first FT number and the
    // first E31 e-NCF, and the first note they write the first "CRM" number.
    bool invoiceToReturn = false;
    // Adds companies 02 and 03 (see CreateSampleOtherCompanies). The program's embedded
    // database has them; the sample that tests build leaves them out, so that what the
    // tests count and sum on it is company 01's alone.
    bool otherCompanies = false;
    // Leaves the certificate's key (most of the time a new sample takes) to
    // MakePendingSampleCertificate: the location's row gets its path, password and
    // expiry at once, the folder a marker that the certificate is still to be made.
    bool deferCertificate = false;
};

// Fills an empty base schema with the small, plainly labelled sample company 01 (and
// the other companies when the options ask for them).
void CreateSampleData(Database& db, const SampleOptions& options);

// Whether the sample certificate at that path is still to be made.
bool SampleCertificatePending(const QString& certificatePath);

// Makes the sample certificate left for later (SampleOptions::deferCertificate) with
// the password and expiry of its location's row, exactly as the sample would have made
// it: a self-signed key and certificate in a PKCS#12 file readable by its owner only.
// Any other path, or one already made, is left alone (false). Safe to call from several
// threads and programs at once: the certificate is made once. Throws UserError.
bool MakePendingSampleCertificate(const QString& certificatePath, const QString& password);

// Companies 02 and 03 of the sample, each with its own copy of company 01's setup
// (location 01, articles, customers, terms, types and sequences, drawers, parameters),
// its location signing with company 01's certificate: 02 shows the financing interest
// inside its invoices' prices (transparentar_interes_factura 'S', 2 % a month), so that
// its "Facturas" open the interest-transparent screen; 03 sells bulk material by the
// truck load (business type GRANCERA), so that its "Facturas" open the transport-vehicle
// screen. No window changes either setting. Run on a database holding the rest of the
// sample.
void CreateSampleOtherCompanies(Database& db);

// The sample's posted credit invoice FT 1 (e-NCF E310000000001) to the company
// customer 4: three of article 0004 at 395.00 plus 18 % ITBIS, net 1,398.30, dated the
// day the sample is made, with its line, its receivable of the whole net due in 30
// days, its accounting lines, the stock it took and the customer's balance; the FT
// counter and the E31 sequence are past its numbers. A sales return of type DV can be
// made against it at once. Run on a database holding the rest of the sample.
void CreateSampleInvoiceToReturn(Database& db);

// The sample's credit invoice FT 2 to customer 4 whose two lines (four of article
// 0001, two of 0002) were marked RETIRO: every unit waits for a delivery note, so
// "Conduces" lists them at once. The program's embedded database has it, after FT 1.
void CreateSampleInvoiceAwaitingDelivery(Database& db);

// Customer 5's follow-up note 1 of the sample's note type and next step, written by
// ADMIN on the 16th of last month (the day after his first instalment fell due) with a
// commitment a week later; the company's "CRM" counter is at 1. Run on a database
// holding the rest of the sample.
void CreateSampleCustomerNote(Database& db);

// Request 1 to change customer 5's data (a new address and telephone), pending, filed
// today at location 01 by the cashier CAJERO, so that the administrator made at the
// first start, another user, can approve it at once; the company's "cdc" counter is at
// 1. Run on a database holding the rest of the sample.
void CreateSampleChangeRequest(Database& db);

}  // namespace quorbit
