#include "sales/ui/TFProFacturasDesglosePvta.h"

#include "session/DataModule.h"
#include "session/ui/SearchByFieldCode.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

TFProFacturasDesglosePvta::TFProFacturasDesglosePvta(Tfdatamodulo& dm, QWidget* parent)
    : FinancingDialog(Variant::PointOfSale, dm, parent)
{
    setObjectName(QStringLiteral("FProFacturasDesglosePvta"));
    setModal(true);
    QLineEdit* code = field(QStringLiteral("editfpa_codigo"));
    auto* lookup = new QPushButton(QStringLiteral("..."), this);
    lookup->setObjectName(QStringLiteral("btnfpa_codigo"));
    lookup->setAutoDefault(false);
    lookup->setFocusPolicy(Qt::NoFocus);
    m_form->addWidget(lookup, m_form->rowCount() - 1, 3);
    m_lookup = [this, code] { SearchByFieldCode(m_dm.context(), code, QStringLiteral("FPA_CODIGO"), this); };
    connect(lookup, &QPushButton::clicked, this, [this, code] {
        code->setFocus();
        if (m_lookup)
            m_lookup();
    });
}

bool TFProFacturasDesglosePvta::run(const FinancingSale& sale, FinancingBreakdown& breakdown)
{
    FormActivate(sale);
    if (exec() != QDialog::Accepted)
        return false;
    breakdown = this->breakdown();
    return true;
}

void TFProFacturasDesglosePvta::handBack(const FinancingBreakdown& breakdown)
{
    Q_UNUSED(breakdown);
    accept();
}

}  // namespace quorbit
