#include "mundocommand.h"
#include "mundostack.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// The document is a string; a step appends its letter. An upper-case step
// finds it cannot restore (as a step whose saved pixels are lost): the first
// time it is undone ("U") or redone ("R") after its first run it changes
// nothing and marks itself obsolete. A "_" step changes nothing at all.
class Letter : public MUndoCommand
{
public:
    Letter(QChar letter, QString *document, QString *undone, QStringList *gone, MUndoCommand *parent = nullptr)
        : MUndoCommand(QString(letter), parent)
        , m_letter(letter)
        , m_document(document)
        , m_undone(undone)
        , m_gone(gone)
    {
    }
    ~Letter() override { m_gone->append(text()); }

    void redo() override
    {
        if (m_ran && m_letter == QLatin1Char('R')) {
            setObsolete(true);
            return;
        }
        m_ran = true;
        if (m_letter != QLatin1Char('_'))
            m_document->append(m_letter);
    }
    void undo() override
    {
        if (m_letter == QLatin1Char('U')) {
            setObsolete(true);
            return;
        }
        if (m_letter == QLatin1Char('_'))
            return;
        m_document->remove(m_document->lastIndexOf(m_letter), 1);
        m_undone->append(m_letter);
    }

private:
    QChar m_letter;
    QString *m_document;
    QString *m_undone;
    QStringList *m_gone;
    bool m_ran = false;
};

// As a macro's step is taken, its parts that changed nothing ("_") go; true
// when none is left.
bool madeNothing(MUndoCommand *step)
{
    if (step->text() != QLatin1String("M"))
        return step->text() == QLatin1String("_");
    MUndoStack::dropParts(step, madeNothing);
    return step->childCount() == 0;
}

// Plays a script on a stack, one token at a time:
//   a..z, U, R  push that letter     (xy)  push a group of children x, y
//   <  undo      >  redo              =N    set the index to N
//   [  begin a macro "M"   ]  end it  ~     abandon it  !  set clean
//   }  end it in parts     ^  abandon it in parts
//   L<n>  set the undo limit          clear
struct Player
{
    QString document;
    // The letters undone, in the order they were.
    QString undone;
    QStringList gone;
    // Between the parts of an end in parts: the part undone, or for a part
    // let go "-", the count gone by then and the stack's index.
    QStringList parts;
    // Last: its steps note themselves gone as it goes.
    MUndoStack stack;

    void play(const QString &script)
    {
        for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token == QLatin1String("<"))
                stack.undo();
            else if (token == QLatin1String(">"))
                stack.redo();
            else if (token.startsWith(QLatin1Char('=')))
                stack.setIndex(token.mid(1).toInt());
            else if (token == QLatin1String("["))
                stack.beginMacro(QStringLiteral("M"));
            else if (token == QLatin1String("]"))
                stack.endMacro(madeNothing);
            else if (token == QLatin1String("~"))
                stack.abandonMacro();
            else if (token == QLatin1String("}"))
                stack.endMacro(madeNothing, between());
            else if (token == QLatin1String("^"))
                stack.abandonMacro(between());
            else if (token == QLatin1String("!"))
                stack.setClean();
            else if (token == QLatin1String("clear"))
                stack.clear();
            else if (token.startsWith(QLatin1Char('L')))
                stack.setUndoLimit(token.mid(1).toInt());
            else if (token.startsWith(QLatin1Char('('))) {
                auto *group = new MUndoCommand(token);
                for (const QChar letter : token.mid(1, token.size() - 2))
                    new Letter(letter, &document, &undone, &gone, group);
                stack.push(group);
            } else
                stack.push(new Letter(token.at(0), &document, &undone, &gone));
        }
    }

    MUndoStack::Between between()
    {
        return [this](const MUndoCommand *undone) {
            parts << (undone ? undone->text() : QStringLiteral("-%1@%2").arg(gone.size()).arg(stack.index()));
        };
    }

    QString steps() const
    {
        QStringList texts;
        for (int i = 0; i < stack.count(); ++i)
            texts << stack.text(i);
        return texts.join(QLatin1Char(','));
    }
};

QString joined(const QSignalSpy &spy)
{
    QStringList values;
    for (const QList<QVariant> &call : spy)
        values << call.first().toString();
    return values.join(QLatin1Char(','));
}

} // namespace

class TestMUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void playsTheScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("undone");

        QTest::newRow("push runs each step") << "a b c" << "abc" << "a,b,c" << 3 << "" << "";
        QTest::newRow("undo and redo move the index") << "a b c < < >" << "ab" << "a,b,c" << 2 << "" << "cb";
        QTest::newRow("undo at the bottom does nothing") << "a < < <" << "" << "a" << 0 << "" << "a";
        QTest::newRow("redo at the top does nothing") << "a b > >" << "ab" << "a,b" << 2 << "" << "";
        QTest::newRow("push drops the redo steps, newest first") << "a b c < < d" << "ad" << "a,d" << 2 << "c,b" << "cb";
        QTest::newRow("set index undoes") << "a b c =1" << "a" << "a,b,c" << 1 << "" << "cb";
        QTest::newRow("set index redoes") << "a b c =0 =2" << "ab" << "a,b,c" << 2 << "" << "cba";
        QTest::newRow("set index is bounded") << "a b =-3 =9" << "ab" << "a,b" << 2 << "" << "ba";
        QTest::newRow("clear runs nothing") << "a b < clear" << "a" << "" << 0 << "a,b" << "b";
        QTest::newRow("limit drops the oldest") << "L2 a b c" << "abc" << "b,c" << 2 << "a" << "";
        QTest::newRow("limit holds after undo") << "L2 a b c < < <" << "a" << "b,c" << 0 << "a" << "cb";
        QTest::newRow("lower limit drops the oldest at once") << "a b c L1" << "abc" << "c" << 1 << "a,b" << "";
        QTest::newRow("lower limit then the farthest redo steps") << "a b c d < < < L2" << "a" << "b,c" << 0 << "a,d"
                                                                  << "dcb";
        QTest::newRow("higher limit keeps every step") << "L2 a b L4 c d" << "abcd" << "a,b,c,d" << 4 << "" << "";
        QTest::newRow("lower limit in a macro waits for its end") << "a b [ c L1 d ]" << "abcd" << "M" << 1 << "a,b"
                                                                  << "";
        QTest::newRow("children redo in order, undo in reverse") << "(ab) c < < >" << "ab" << "(ab),c" << 1 << "" << "cba";
        QTest::newRow("macro is one step") << "a [ b c ] d < <" << "a" << "a,M,d" << 1 << "" << "dcb";
        QTest::newRow("nested macros are one step") << "[ a [ b ] c ] < >" << "abc" << "M" << 1 << "" << "cba";
        QTest::newRow("macro drops the redo steps") << "a b < [ c ]" << "ac" << "a,M" << 2 << "b" << "b";
        QTest::newRow("macro counts once past the limit") << "L2 a [ b c ] [ d ]" << "abcd" << "M,M" << 2
                                                           << "a" << "";
        QTest::newRow("no undo or redo in an open macro") << "a b < [ c < > ]" << "ac" << "a,M" << 2 << "b" << "b";
        // As a macro ends its parts that changed nothing go, and with them all
        // gone it is no step.
        QTest::newRow("macro of parts that changed nothing") << "a [ _ [ _ ] _ ]" << "a" << "a" << 1 << "_,_,_" << "";
        QTest::newRow("macro keeps its parts that changed") << "a [ _ b [ _ ] ] <" << "a" << "a,M" << 1 << "_,_"
                                                            << "b";
        // A macro that is no step in the end leaves the history as it was,
        // the steps that could be redone included.
        QTest::newRow("abandoned macro keeps the redo steps") << "a b < [ c ~ >" << "ab" << "a,b" << 2 << "c"
                                                              << "bc";
        QTest::newRow("macro of parts that changed nothing keeps the redo steps") << "a b < [ _ ] >" << "ab"
                                                                                  << "a,b" << 2 << "_" << "b";
        QTest::newRow("macro kept round an abandoned one drops the redo steps") << "a b < [ c [ d ~ ]" << "ac"
                                                                                << "a,M" << 2 << "d,b" << "bd";
        // An obsolete step leaves the stack as it is passed, changing nothing.
        QTest::newRow("obsolete on undo") << "a U c < <" << "aU" << "a,c" << 1 << "U" << "c";
        QTest::newRow("obsolete on undo, then on") << "a U c < < < > >" << "Uac" << "a,c" << 2 << "U" << "ca";
        QTest::newRow("obsolete on redo") << "a R c < < > >" << "ac" << "a,c" << 2 << "R" << "cR";
        QTest::newRow("obsolete on redo at the top") << "a R < >" << "a" << "a" << 1 << "R" << "R";
        QTest::newRow("set index passes obsolete steps down") << "a U c =0" << "U" << "a,c" << 0 << "U" << "ca";
        QTest::newRow("set index passes obsolete steps up") << "a R c =0 =3" << "ac" << "a,c" << 2 << "R" << "cRa";
    }

    void playsTheScript()
    {
        QFETCH(QString, script);
        QFETCH(QString, document);
        QFETCH(QString, steps);
        QFETCH(int, index);
        QFETCH(QString, gone);
        QFETCH(QString, undone);
        Player player;
        player.play(script);
        QCOMPARE(player.document, document);
        QCOMPARE(player.steps(), steps);
        QCOMPARE(player.stack.index(), index);
        QCOMPARE(player.gone.join(QLatin1Char(',')), gone);
        QCOMPARE(player.undone, undone);
        QCOMPARE(player.stack.canUndo(), index > 0);
        QCOMPARE(player.stack.canRedo(), index < player.stack.count());
        QCOMPARE(player.stack.undoText(), index > 0 ? player.stack.text(index - 1) : QString());
        QCOMPARE(player.stack.redoText(), player.stack.text(index));
    }

    // A long end in parts leaves what the end in one go does, calling
    // between after each part: a part undone, last first, or a part of a
    // dropped step let go once the stack holds the new one.
    void endsInParts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("parts");

        QTest::newRow("abandoned, each part undone last first") << "a [ b c ^" << "a" << "a" << "b,c" << "c,b";
        QTest::newRow("abandoned, the redo steps kept") << "a b < [ c ^ >" << "ab" << "a,b" << "c" << "c";
        QTest::newRow("abandoned inside a macro kept") << "a [ b [ c d ^ ]" << "ab" << "a,M" << "c,d" << "d,c";
        QTest::newRow("ended, each part of the dropped steps on its own")
            << "a (bc) < < [ d }" << "d" << "M" << "c,b,a" << "-1@1,-2@1,-2@1,-3@1";
        QTest::newRow("ended with nothing to drop") << "a [ b }" << "ab" << "a,M" << "" << "";
        QTest::newRow("ended having changed nothing, the redo steps kept")
            << "a b < [ _ } >" << "ab" << "a,b" << "_" << "";
    }

    void endsInParts()
    {
        QFETCH(QString, script);
        QFETCH(QString, document);
        QFETCH(QString, steps);
        QFETCH(QString, gone);
        QFETCH(QString, parts);
        Player player;
        player.play(script);
        QCOMPARE(player.document, document);
        QCOMPARE(player.steps(), steps);
        QCOMPARE(player.gone.join(QLatin1Char(',')), gone);
        QCOMPARE(player.parts.join(QLatin1Char(',')), parts);
        // The same script ended in one go leaves the same stack.
        Player whole;
        whole.play(QString(script).replace(QLatin1Char('}'), QLatin1Char(']')).replace(QLatin1Char('^'),
                                                                                       QLatin1Char('~')));
        QCOMPARE(whole.document, player.document);
        QCOMPARE(whole.steps(), player.steps());
        QCOMPARE(whole.stack.index(), player.stack.index());
        QVERIFY(whole.parts.isEmpty());
    }

    void tellsWhatChanged_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("cleanChanged");
        QTest::addColumn<QString>("indexChanged");
        QTest::addColumn<QString>("canUndoChanged");
        QTest::addColumn<QString>("canRedoChanged");
        QTest::addColumn<QString>("undoTextChanged");

        QTest::newRow("steps leave the clean state")
            << "a b" << false << "false" << "1,2" << "true" << "" << "a,b";
        QTest::newRow("undo back to the saved step")
            << "a b ! < >" << true << "false,true,false,true" << "1,2,1,2" << "true" << "true,false" << "a,b,a,b";
        QTest::newRow("push after undoing the saved step: never clean again")
            << "a b ! < < c < <" << false << "false,true,false" << "1,2,1,0,1,0" << "true,false,true,false"
            << "true,false,true" << "a,b,a,,c,";
        QTest::newRow("push at the saved step keeps it reachable")
            << "a ! b <" << true << "false,true,false,true" << "1,2,1" << "true" << "true" << "a,b,a";
        QTest::newRow("a macro tells once it ends")
            << "[ a b ]" << false << "false" << "1" << "true" << "" << "M";
        QTest::newRow("a macro that changed nothing keeps the clean state")
            << "a ! [ _ ]" << true << "false,true" << "1,1" << "true,false,true" << "" << "a,,a";
        QTest::newRow("an abandoned macro keeps the saved step after it")
            << "a b ! < [ c ~ >" << true << "false,true,false,true" << "1,2,1,2" << "true,false,true"
            << "true,false,true,false" << "a,b,a,,a,b";
        QTest::newRow("an open macro stops undo and tells no index")
            << "a [ b" << false << "false" << "1" << "true,false" << "" << "a,";
        QTest::newRow("the limit keeps the saved state at the bottom")
            << "L1 a ! b <" << true << "false,true,false,true" << "1,1,0" << "true,false" << "true" << "a,b,";
        QTest::newRow("the limit drops the saved state below the bottom")
            << "L1 a ! b c <" << false << "false,true,false" << "1,1,1,0" << "true,false" << "true" << "a,b,c,";
        QTest::newRow("clear is clean")
            << "a b clear" << true << "false,true" << "1,2,0" << "true,false" << "" << "a,b,";
        QTest::newRow("an obsolete step drops the clean state after it")
            << "a U ! < <" << false << "false,true,false" << "1,2,1,0" << "true,false" << "true" << "a,U,a,";
        // Dropped going back, the step leaves the picture as it is: the
        // index reaching the saved state's number is not the saved picture.
        QTest::newRow("an obsolete step passed going back drops the clean state before it")
            << "U a < <" << false << "false" << "1,2,1,0" << "true,false" << "true" << "U,a,U,";
        QTest::newRow("an obsolete step passed going back keeps the clean state after it")
            << "U a ! < < >" << true << "false,true,false,true" << "1,2,1,0,1" << "true,false,true" << "true,false"
            << "U,a,U,,a";
        QTest::newRow("set index tells once")
            << "a b c =0 =3" << false << "false,true,false" << "1,2,3,0,3" << "true,false,true" << "true,false"
            << "a,b,c,,c";
    }

    void tellsWhatChanged()
    {
        QFETCH(QString, script);
        QFETCH(bool, clean);
        QFETCH(QString, cleanChanged);
        QFETCH(QString, indexChanged);
        QFETCH(QString, canUndoChanged);
        QFETCH(QString, canRedoChanged);
        QFETCH(QString, undoTextChanged);
        Player player;
        QVERIFY(player.stack.isClean());
        QSignalSpy cleanSpy(&player.stack, &MUndoStack::cleanChanged);
        QSignalSpy indexSpy(&player.stack, &MUndoStack::indexChanged);
        QSignalSpy canUndoSpy(&player.stack, &MUndoStack::canUndoChanged);
        QSignalSpy canRedoSpy(&player.stack, &MUndoStack::canRedoChanged);
        QSignalSpy undoTextSpy(&player.stack, &MUndoStack::undoTextChanged);
        QSignalSpy redoTextSpy(&player.stack, &MUndoStack::redoTextChanged);
        player.play(script);
        QCOMPARE(player.stack.isClean(), clean);
        QCOMPARE(joined(cleanSpy), cleanChanged);
        QCOMPARE(joined(indexSpy), indexChanged);
        QCOMPARE(joined(canUndoSpy), canUndoChanged);
        QCOMPARE(joined(canRedoSpy), canRedoChanged);
        QCOMPARE(joined(undoTextSpy), undoTextChanged);
        // Each value told is the one that holds from then on.
        if (!redoTextSpy.isEmpty())
            QCOMPARE(redoTextSpy.last().first().toString(), player.stack.redoText());
        if (!canUndoSpy.isEmpty())
            QCOMPARE(canUndoSpy.last().first().toBool(), player.stack.canUndo());
    }

    // The parts of a macro are kept as its children while it is open: a
    // step looks for itself there as it runs.
    void openMacroHoldsItsParts()
    {
        Player player;
        player.play(QStringLiteral("a [ b c"));
        QCOMPARE(player.stack.count(), 2);
        QCOMPARE(player.stack.index(), 1);
        const MUndoCommand *macro = player.stack.command(1);
        QCOMPARE(macro->text(), QStringLiteral("M"));
        QCOMPARE(macro->childCount(), 2);
        QCOMPARE(macro->child(1)->text(), QStringLiteral("c"));
        QVERIFY(!player.stack.isClean());
        player.play(QStringLiteral("]"));
        QCOMPARE(player.stack.index(), 2);
    }
};

QTEST_MAIN(TestMUndoStack)
#include "tst_mundostack.moc"
