#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorbit {

// The three kinds of fiscal printer a workstation drives, chosen by line 6 of
// puertopvta.txt (the session's FiscalPrinterModel): exactly "STAR" is the VMAX
// control, exactly "DASCOM" the DASCOM library, anything else (also "dascom" or an
// empty line) the Epson host control.
enum class FiscalPrinterKind { Epson, Vmax, Dascom };

FiscalPrinterKind FiscalPrinterKindOf(const QString& model);

// The Epson fiscal printer host control: a command is a sequence of text fields
// (field 1 the command word 0x0A/0x0E and its code, field 2 the two-character
// extension, then the data fields) appended one by one and sent together; the
// printer's answer to the last command is read field by field.
class EpsonFiscalPrinter {
public:
    virtual ~EpsonFiscalPrinter() = default;
    virtual void setCommPort(int value) = 0;
    virtual void setBaudRate(int value) = 0;
    virtual void setProtocolType(int value) = 0;
    // 1 when the printer is ready for the next command.
    virtual int state() = 0;
    // How long a wait for the ready state lasts before it gives up.
    virtual int readyTimeoutMs() const;
    // True when the port opened.
    virtual bool openPort() = 0;
    virtual void closePort() = 0;
    virtual void addDataField(const QString& field) = 0;
    virtual void sendCommand() = 0;
    // Field `number` (from 1) of the answer to the last command.
    virtual QString getExtraField(int number) = 0;
};

// The VMAX fiscal printer control (printer kind "STAR"). Every call answers a result
// code, 0 meaning success. Money and quantities travel as whole hundredths, tax
// rates as the percentage times 100.
class VmaxFiscalPrinter {
public:
    virtual ~VmaxFiscalPrinter() = default;
    virtual int AbrirPuerto(int port) = 0;
    virtual int CerrarPuerto() = 0;
    virtual int AbrirCFC(int copies, int type, int logo, const QString& branch, const QString& drawer,
                         const QString& ncf, const QString& customerName, const QString& taxId,
                         const QString& referenceNcf) = 0;
    // descriptions[0..8] are sDescripcion1..sDescripcion9; `description` is the
    // item's last (printed) description line.
    virtual int ItemCF(int type, const QStringList& descriptions, const QString& description, qint64 quantity,
                       qint64 price, int rate) = 0;
    virtual int SubtotalCF() = 0;
    virtual int InformacionPago() = 0;
    virtual int InformacionComprobanteFiscal() = 0;
    virtual int PagoCF(int type, int form, qint64 amount, const QString& text1, const QString& text2,
                       const QString& text3) = 0;
    virtual int LineaComentario(const QString& line) = 0;
    virtual int AbrirGaveta(int kind) = 0;
    virtual int CerrarCF() = 0;
    virtual int CancelarCF() = 0;
    virtual int AbrirDNF() = 0;
    virtual int LineaDNF(const QString& line) = 0;
    virtual int CerrarDNF() = 0;
    // The fiscal number (NIF) of the last fiscal receipt.
    virtual QString infComprobante_nif() = 0;
};

// The DASCOM printer library. `loaded` is false when the library could not be found;
// an entry point the library lacks is reported by hasEntryPoint and its call refused.
class DascomFiscalPrinter {
public:
    virtual ~DascomFiscalPrinter() = default;
    virtual bool loaded() const = 0;
    // "SendCmd", "UploadStatusDin", "UploadReportDin", "OpenFpctrl", "CloseFpctrl",
    // "CheckFprinter", "ReadFpStatus".
    virtual bool hasEntryPoint(const char* name) const = 0;
    // The port name as 8-bit text; true when the port opened.
    virtual bool OpenFpctrl(const QByteArray& port) = 0;
    // True when the port closed.
    virtual bool CloseFpctrl() = 0;
    // The command as 8-bit text of the workstation's code page; status and error are
    // the library's outputs, both 0 when the printer took the command.
    virtual void SendCmd(int& status, int& error, const QByteArray& command) = 0;
};

// Makes the printer object of each kind for a workstation; the real drivers and the
// tests' recording printers are two makers.
class FiscalPrinterMaker {
public:
    virtual ~FiscalPrinterMaker() = default;
    virtual std::shared_ptr<EpsonFiscalPrinter> makeEpson() = 0;
    virtual std::shared_ptr<VmaxFiscalPrinter> makeVmax() = 0;
    // Loads the DASCOM library; a library that is not there gives an object whose
    // loaded() is false. May throw UserError for a library that fails to load.
    virtual std::shared_ptr<DascomFiscalPrinter> loadDascom() = 0;
};

}  // namespace quorbit
