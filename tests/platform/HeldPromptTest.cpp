#include "platform/HeldPrompt.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Records what reaches it, with the kind of each message.
class RecordingPrompt : public Prompt {
public:
    void message(const QString& text, Kind kind) override { shown.append({text, kind}); }
    bool confirm(const QString& text) override
    {
        asked << text;
        return true;
    }
    bool askText(const QString& text, QString&, bool) override
    {
        asked << text;
        return true;
    }

    QList<std::pair<QString, Kind>> shown;
    QStringList asked;
};

TEST(HeldPrompt, KeepsMessagesUntilReleasedThenShowsThemInOrder)
{
    RecordingPrompt target;
    HeldPrompt held(target, false);
    held.info("Enviado");
    held.warning("Quedan 3 comprobantes");
    EXPECT_TRUE(target.shown.isEmpty());

    held.release();
    using Kind = Prompt::Kind;
    const QList<std::pair<QString, Kind>> expected{{"Enviado", Kind::Information},
                                                   {"Quedan 3 comprobantes", Kind::Warning}};
    EXPECT_EQ(target.shown, expected);
    held.release();  // released once only
    EXPECT_EQ(target.shown.size(), 2);
}

TEST(HeldPrompt, DropsMessagesOnAnAutomaticPass)
{
    RecordingPrompt target;
    HeldPrompt held(target, true);
    held.warning("Quedan 3 comprobantes");
    held.release();
    EXPECT_TRUE(target.shown.isEmpty());
}

// No question reaches the user while the routine runs: it is answered No, and a
// text entry is cancelled, whether the messages are kept or dropped.
TEST(HeldPrompt, AnswersNoAndCancelsEntries)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropping" : "keeping");
        RecordingPrompt target;
        HeldPrompt held(target, drop);
        EXPECT_FALSE(held.confirm("¿Continuar?"));
        QString value = "sin cambio";
        EXPECT_FALSE(held.askText("Clave", value, true));
        EXPECT_EQ(value, "sin cambio");
        held.release();
        EXPECT_TRUE(target.asked.isEmpty());
        EXPECT_TRUE(target.shown.isEmpty());
    }
}

}  // namespace
