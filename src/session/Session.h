#pragma once

#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit {

// The process-wide session and hand-over values, one object with the names the
// program's windows and routines use. Texts start empty, flags false, numbers and
// amounts 0.
// Owned by the application and handed to the windows and routines that need it;
// only the routines that own a value set it (see the comment of each group).
struct Session {
    // Identity and user: set by the login and by the company/location/inventory-type
    // queries of the data module.
    QString CurrentCompany;
    QString CurrentLocation;
    QString CurrentDivision;
    QString CurrentInventoryType;
    QString CurrentUser;
    bool UserIsAdministrator = false;
    bool UserIsCashier = false;
    bool UserFollowUp = false;
    bool UserMaySeveralSessions = false;
    QString UserDefaultCompany;
    QString UserDefaultLocation;
    QString UserDefaultInventoryType;
    QStringList UserCompanyCodes;   // the user's companies (usuario_compania)
    QStringList UserLocationCodes;  // the user's locations of the current company
    QString CostFormat = QStringLiteral("*");
    QString AmountFormat = QStringLiteral("#,0.00");
    bool LoginDone = false;
    QString StationName;
    QString StationAddress;

    // Company values (companies after-scroll).
    QString CompanyName;
    QString CompanyBusinessType;
    double CompanyTaxRate = 0;
    QString CompanyCurrency;
    QString CustomerCodeSequence;
    bool CompanyIsFinancial = false;
    bool NcfSequencesByCompany = false;

    // Location values (locations after-scroll).
    QString LocationPrintType;
    bool LocationIsSalesPoint = true;
    QString LocationDescription;
    QString DefaultWarehouse;
    bool LocationIndicator = false;
    bool LocationIsFinancial = false;
    bool LocationIssuesNcf = false;
    QString LocationTemplate;
    QString LocationAdminEmails;
    int CertificateDaysLeft = 31;
    double DivisionLateFeePercent = 0;
    double DivisionLateFeeGraceDays = 0;
    QString ExternalCompanyCode;
    QString ExternalLocationCode;

    // Invoicing parameters (read at every activation of the main window).
    bool PointOfSaleInvoicing = false;
    bool BackorderAllowed = false;
    bool DeliveryNoteWithInvoice = false;
    bool ExternalCodesFlag = false;
    bool InterestTransparentInvoicing = false;
    QString DeliveryNoteDocumentType;
    bool DownPaymentPrintAuthorisation = false;
    QString CardTaxBase;
    QString CostMethod;
    bool StockControlEnabled = false;

    // Process and connection values.
    QString ModuleCode = QStringLiteral("PVTA");
    QString DatabaseEngine;
    QString SettingsFolder;
    QString DbName;  // the database the program works on (no server, user or password here)
    bool VendorDbAvailable = false;
    bool TaxpayerRegistryAvailable = false;
    QString ProgramFolder;
    QString SessionDate;
    QString ProgramVersionCaption = QStringLiteral("V13.4");
    QString CurrentFormName;
    bool Leaving = false;
    bool PointOfSaleOpen = false;
    bool PointOfSaleClosed = false;
    // The CAJ parameter par_tipo_cuadre, copied by each drawer window when it is
    // created; "localidad" (in any case) balances the drawers per location.
    QString DrawerBalancingType;
    bool NotesDueToday = false;
    bool AccessCheckEnabled = true;
    QString CardTerminalName;
    bool CardTerminalPrintTicket = false;
    bool CardTerminalPrintCopy = false;
    bool CardTerminalAcceptsReturns = false;
    QString CardTerminalId;
    // How long a run of the card-terminal program may take, in seconds.
    int CardTerminalTimeoutSeconds = 120;
    QString FiscalPrinterPort;
    QString FiscalPrinterModel;
    QString AuditBefore;
    QString AuditAfter;
    QString DocumentEditMode;
    QString SystemMessageText;

    // Hand-over values between windows.
    QString PresetDocumentType;
    int PresetDocumentNumber = 0;
    // The delivery note handed to the delivery-note printing window with the invoice.
    int PresetDeliveryNoteNumber = 0;
    bool DocumentViewOnly = false;
    QString PresetCustomerCode;
    QString SelectedCustomerCode;
    Money DownPaymentAmount;
    Money CreditApplicationPendingAmount;
    int QueuedReceiptNumber = 0;
    // The type of the queued receipt handed over with QueuedReceiptNumber: each type
    // numbers its queued receipts on its own. Cleared wherever the number is.
    QString QueuedReceiptType;
    bool DownPaymentReturnMode = false;
    bool EcfAutomaticMode = false;
    bool EcfReplaceMode = false;
    bool EcfResendMode = false;
    // The location of the handed-over document, for a window that works there
    // without switching CurrentLocation for every other window.
    QString PresetDocumentLocation;
    QString CashReportShiftState;
    QString CustomerSearchCompany;
    QString PresetReferenceType;
    int PresetReferenceNumber = 0;

    // Lookup values (F5 search).
    QString SearchText;
    QString SearchFieldOfGrid;
    QString SearchArticleForUnits;
    QString SearchBankCode;
    // The province whose sectors F5 lists (blank: every sector).
    QString SearchProvinceCode;
    QString SearchDocumentClass;
    QString LookupTable;
    QString LookupCodeColumn;
    QString LookupDescriptionColumn;
    QString LookupFieldCode;

    // Values kept for one screen family.
    Money LocationMaximumSale;
    Money LocationMinimumSale;
};

}  // namespace quorbit
