#pragma once

#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <memory>
#include <ostream>

namespace quorbit::test {

// Base schema with one company "01" and its location "001" (FISCAL, issues NCF,
// RNC 101000001), open in a data module with that company and location current.
class SessionRoutinesTest : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        insert("companias", {"cia_codigo", "cia_descripcion", "cia_ncf_cialoc", "cia_ncf_tiposecuencia"},
               {"01", "EMPRESA DE PRUEBA", "C", "C"});
        insert("localidades",
               {"cia_codigo", "loc_codigo", "loc_descripcion", "div_codigo", "loc_tipo_impresion", "loc_ind_ncf",
                "loc_rnc"},
               {"01", "001", "PRINCIPAL", "D1", "FISCAL", "S", "101000001"});
        insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", "001", ""});
        dm = std::make_unique<Tfdatamodulo>(session, prompt);
        dm->AttachMainDatabase(db());
        session.CurrentCompany = "01";
        session.CurrentLocation = "001";
    }

    void TearDown() override
    {
        dm.reset();
        DatabaseTest::TearDown();
    }

    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        Row row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        db().insert(BaseTable(table), row);
    }

    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }

    SessionContext ctx() { return dm->context(); }

    // Runs a routine as a screen's save does: in a transaction of its own, nothing
    // shown while it is open. A Refusal rolls it back, is then shown by the screens'
    // action handler (its text, then its following error as a failure) and goes on as
    // a silent abort; the collected notices are shown after the commit.
    template <typename Routine>
    auto save(Routine routine)
    {
        Notices notices;
        try {
            Transaction tx(db());
            auto result = routine(notices);
            tx.commit();
            notices.showTo(prompt);
            return result;
        } catch (const Refusal&) {
            EXPECT_FALSE(db().inTransaction()) << "the refusal is shown after the rollback";
            RunAction(prompt, [] { throw; });
            throw SilentAbort();
        }
    }

    Session session;
    std::unique_ptr<Tfdatamodulo> dm;
};

}  // namespace quorbit::test
