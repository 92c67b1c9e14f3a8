#pragma once

#include "platform/ui/FieldExits.h"
#include "preinvoices/DeliveryNoteGeneration.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// "Conduces" ("Retiro de Mercancía" in a hardware store): delivery notes against a
// saved invoice. Leaving the invoice number lists the invoice's lines with goods still
// to deliver; the user marks lines (double click), types quantities and serial
// numbers, chooses the vehicle and the driver, and "Grabar" writes the note
// (GenerateDeliveryNote). Leaving a note's number calls up the invoice it belongs to.
// "Imprimir" hands the invoice and the note to the delivery-note printing window.
class TFproGeneracionConduces : public QWidget {
    Q_OBJECT
public:
    TFproGeneracionConduces(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent = nullptr);

    void FormActivate();

    void edittdo_codigoExit();
    void editfad_codigodExit();
    void editConduceExit();
    void editalm_codigoExit();
    void editclt_codigoExit();
    void btnBuscarClick();
    void btnGenerarClick();
    void btnLimpiarClick();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void sgTransaccionesDblClick();

    // The note as the window holds it: header, choices and the grid's rows. A
    // quantity typed that is no number is refused (the cursor on its cell).
    DeliveryNoteRequest request() const;

    // Where "Grabar" takes the workstation's date and time from; a test puts a fixed
    // clock here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name, bool input);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    void focusControl(const QString& name);
    void buildLayout();
    void FormCreate();
    void fillLists();
    void showLines(const QList<PendingDeliveryLine>& lines);
    // Enter in the grid: a quantity that is no number, or above what is pending, is
    // refused.
    bool checkRowOnEnter();
    // The quantity typed into the row's cell, read the one strict way; a refusal puts
    // the cursor on that cell before its message shows.
    double typedQuantity(int row) const;
    void selectCell(int row, int column);

    Tfdatamodulo& m_dm;
    const WindowRegistry& m_registry;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QLabel* lblConduce;
    QComboBox* dblmedio;
    QComboBox* dblChofer;
    QPlainTextEdit* mmocomentario;
    QCheckBox* chkIniciar;
    QCheckBox* chkEnviar;
    QTableWidget* sgTransacciones;
    QPushButton* btnGenerar;
    QPushButton* btnLimpiar;
    QPushButton* btn1;
    QPushButton* btn2;
    QPushButton* btn3;

    // Read when the window is made.
    DeliveryNoteSettings m_settings;
    // Remembered by the search (or by a note called up): the invoice's date and seller.
    QDate m_invoiceDate;
    QString m_seller;
    bool m_activating = false;
};

}  // namespace quorbit
