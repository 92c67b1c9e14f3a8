#pragma once

#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace quorbit::test {

// Two companies: 01 with locations 001 and 002 and inventory types T1, T2; 02 with
// location 001 and type T9. Users (passwords stored scrambled):
//   ANA   CLAVE  active, location 01/001 only, no rights
//   BETO  BETO1  active, companies 01 and 02, default location 002, sees costs, administrator
//   SUP   JEFE   active, may change prices (usr_modifica_precio), may not delete items
//   INA   VIEJA  inactive, holds every right
//   CARLA CARLA  active, companies 01 and 02 but a location in 01 only
class LoginFixture : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        Database& d = db();
        const QString cia = "INSERT INTO companias (cia_codigo, cia_descripcion, cia_itbis) VALUES (?, ?, ?)";
        d.execute(cia, {"01", "PRIMERA", 18});
        d.execute(cia, {"02", "SEGUNDA", 16});
        const QString loc = "INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion) VALUES (?, ?, ?)";
        d.execute(loc, {"01", "001", "TIENDA"});
        d.execute(loc, {"01", "002", "ALMACEN"});
        d.execute(loc, {"02", "001", "UNICA"});
        const QString tpi = "INSERT INTO tipos_inventario (cia_codigo, tpi_codigo, tpi_descripcion) VALUES (?, ?, ?)";
        d.execute(tpi, {"01", "T1", "UNO"});
        d.execute(tpi, {"01", "T2", "DOS"});
        d.execute(tpi, {"02", "T9", "NUEVE"});
        if (withUsers()) {
            addUser("ANA", "CLAVE", "A", {}, {{"01", "001"}});
            addUser("BETO", "BETO1", "A", {"01", "02"}, {{"01", "001"}, {"01", "002"}, {"02", "001"}});
            d.execute("UPDATE usuarios SET loc_defecto = ?, usr_ver_costo = ?, usr_ind_administrador = ? "
                      "WHERE usr_codigo = ?",
                      {"002", "S", "S", "BETO"});
            addUser("SUP", "JEFE", "A", {"01"}, {{"01", "001"}});
            d.execute("UPDATE usuarios SET usr_modifica_precio = ?, usr_borra_item = ? WHERE usr_codigo = ?",
                      {"S", "N", "SUP"});
            addUser("INA", "VIEJA", "I", {"01"}, {{"01", "001"}});
            d.execute("UPDATE usuarios SET usr_modifica_precio = ?, usr_borra_item = ? WHERE usr_codigo = ?",
                      {"S", "S", "INA"});
            addUser("CARLA", "CARLA", "A", {"01", "02"}, {{"01", "002"}});
        }
        dm.AttachMainDatabase(d);
        dm.onTerminate = [this] { terminated = true; };
    }

    virtual bool withUsers() const { return true; }

    void addUser(const QString& code, const QString& password, const QString& state, const QStringList& companies,
                 const QList<QStringList>& locations)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado) "
                     "VALUES (?, ?, ?, ?, ?)",
                     {code, "01", code, ScrambleText(password, ProgramSettings().scrambleKey), state});
        for (const QString& c : companies)
            db().execute("INSERT INTO usuario_compania (cia_codigo, usr_codigo) VALUES (?, ?)", {c, code});
        for (const QStringList& l : locations)
            db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo) VALUES (?, ?, ?)",
                         {l[0], l[1], code});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    bool terminated = false;
};

template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// Runs the action on the next modal dialog of that class once it is showing.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> action, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 5, [action, triesLeft] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible())
            action(dialog);
        else if (triesLeft > 0)
            WhenModal<Dialog>(action, triesLeft - 1);
    });
}

}  // namespace quorbit::test
