#include "KvMessageBox.h"
#include "KvTestMain.h"
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Presses a key in the next modal box, bounded like ModalAnswerer.
void keyWhenShown(Qt::Key key, QObject* context)
{
    // The timer belongs to the context and fires inside the event loop that the modal box runs,
    // which is how a key can arrive while the caller is blocked.
    auto* timer = new QTimer(context);
    // Kept on the heap because the lambda goes on counting ticks after this function has returned.
    auto* deadline = new int(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, deadline, key] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the key is sent, so one call sends one key at most, even if handling
            // it runs further events or another box follows.
            timer->stop();
            QTest::keyClick(modal, key);
        } else if (++*deadline > 250) {
            // Ticks without a modal box are counted; the 251st, after about 5 seconds at 20 ms
            // each, ends the search without a key.
            timer->stop();
        }
    });
    // Frees the counter together with the timer, which goes when its parent, the context, is
    // destroyed.
    QObject::connect(timer, &QObject::destroyed, [deadline] { delete deadline; });
    timer->start();
}
} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void returnsThePressedButton_data();
    void returnsThePressedButton();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void enterWithoutANamedDefault_data();
    void enterWithoutANamedDefault();
    void escapeAnswersTheCancellingButton_data();
    void escapeAnswersTheCancellingButton();
    void textIsNotMarkup();
};

void TestMessageBox::returnsThePressedButton_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    QTest::newRow("information OK") << int(KvMessageBox::Information) << int(QMessageBox::Ok)
                                    << QStringLiteral("okBtn") << 0x400;
    QTest::newRow("question Yes") << int(KvMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                  << QStringLiteral("yesBtn") << 0x4000;
    QTest::newRow("question No") << int(KvMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                 << QStringLiteral("noBtn") << 0x10000;
    QTest::newRow("information Yes of Yes/No")
        << int(KvMessageBox::Information) << int(QMessageBox::Yes | QMessageBox::No)
        << QStringLiteral("yesBtn") << 0x4000;
    QTest::newRow("critical OK") << int(KvMessageBox::Critical) << int(QMessageBox::Ok)
                                 << QStringLiteral("okBtn") << 0x400;
}

void TestMessageBox::returnsThePressedButton()
{
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(int, expected);
    // Armed first, since the call in the switch does not return until the box is closed.
    ModalAnswerer answerer;
    answerer.pressWhenShown(press);
    int result = -1;
    const QString text = QStringLiteral("Are you sure you want to quit?");
    switch (kind) {
    case KvMessageBox::Information:
        result = KvMessageBox::information(nullptr, text, QStringLiteral("Message"), buttons,
                                           QMessageBox::NoButton);
        break;
    case KvMessageBox::Question:
        result =
            KvMessageBox::question(nullptr, text, QStringLiteral("Note"), buttons, QMessageBox::NoButton);
        break;
    // Takes the critical rows, the one kind in the data without a case of its own.
    default:
        result = KvMessageBox::critical(nullptr, text, QStringLiteral("Information"), buttons,
                                        QMessageBox::NoButton);
        break;
    }
    // Checked before the result, so a button that was not found or not pressed is reported with
    // the answerer's reason instead of as two unequal numbers.
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    QCOMPARE(result, expected);
}

void TestMessageBox::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<int>("defaultButton");
    QTest::newRow("default Yes") << int(QMessageBox::Yes);
    QTest::newRow("default No") << int(QMessageBox::No);
}

void TestMessageBox::enterPressesTheDefaultButton()
{
    QFETCH(int, defaultButton);
    {
        // This box is not shown: the default has to be settled by construction alone. The inner
        // scope destroys it before the blocking call below opens its own box.
        KvMessageBox box(KvMessageBox::Question, QStringLiteral("text"), QStringLiteral("title"),
                         QMessageBox::Yes | QMessageBox::No, defaultButton);
        auto* def = qobject_cast<QPushButton*>(box.button(defaultButton));
        QVERIFY(def);
        QVERIFY(def->isDefault());
        // For the row with No as default this picks Yes, which must then not be a default as well.
        const int other = defaultButton == QMessageBox::Yes ? QMessageBox::No : QMessageBox::Yes;
        QVERIFY(!qobject_cast<QPushButton*>(box.button(other))->isDefault());
    }
    keyWhenShown(Qt::Key_Return, this);
    const int result = KvMessageBox::question(nullptr, QStringLiteral("text"), QStringLiteral("title"),
                                              QMessageBox::Yes | QMessageBox::No, defaultButton);
    QCOMPARE(result, defaultButton);
}

// With no default named, the box picks one itself. The Discard/Cancel row shows that it is not
// simply the first button listed, and the last row that an empty set of buttons still yields an
// OK.
void TestMessageBox::enterWithoutANamedDefault_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK alone") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("Yes/No -> Yes") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes);
    QTest::newRow("OK/Cancel -> OK") << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Ok);
    QTest::newRow("Retry/Close -> Retry")
        << int(QMessageBox::Retry | QMessageBox::Close) << int(QMessageBox::Retry);
    QTest::newRow("Discard/Cancel -> Cancel")
        << int(QMessageBox::Discard | QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("no buttons -> OK") << 0 << int(QMessageBox::Ok);
}

void TestMessageBox::enterWithoutANamedDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, expected);
    {
        KvMessageBox box(KvMessageBox::Information, QStringLiteral("text"), QStringLiteral("title"), buttons,
                         QMessageBox::NoButton);
        auto* def = qobject_cast<QPushButton*>(box.button(expected));
        QVERIFY(def);
        QVERIFY(def->isDefault());
    }
    keyWhenShown(Qt::Key_Return, this);
    QCOMPARE(KvMessageBox::information(nullptr, QStringLiteral("text"), QStringLiteral("title"), buttons,
                                       QMessageBox::NoButton),
             expected);
    // A helper call is used up by one box, so it is armed again here. Return is the main key and
    // Enter the one on the keypad; both must give the same answer, here through a second static
    // function.
    keyWhenShown(Qt::Key_Enter, this);
    QCOMPARE(KvMessageBox::critical(nullptr, QStringLiteral("text"), QStringLiteral("title"), buttons,
                                    QMessageBox::NoButton),
             expected);
}

// Escape picks the button that declines, No or Cancel; a box with OK alone answers with that
// button.
void TestMessageBox::escapeAnswersTheCancellingButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes/No -> No") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
    QTest::newRow("OK/Cancel -> Cancel")
        << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("OK alone -> OK") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
}

void TestMessageBox::escapeAnswersTheCancellingButton()
{
    QFETCH(int, buttons);
    QFETCH(int, expected);
    keyWhenShown(Qt::Key_Escape, this);
    // With Yes as default: Escape must not be taken for Enter.
    const int result = KvMessageBox::information(nullptr, QStringLiteral("text"), QStringLiteral("title"),
                                                 buttons, QMessageBox::Yes);
    // In the Yes/No row an Escape handled like Enter would have returned Yes, the default, instead
    // of No.
    QCOMPARE(result, expected);
}

void TestMessageBox::textIsNotMarkup()
{
    KvMessageBox box(KvMessageBox::Information, QStringLiteral("<b>bold</b>"), QStringLiteral("t"),
                     QMessageBox::Ok, 0);
    // The label is looked up by its object name, so renaming it in the box breaks this test. A
    // QLabel left on its automatic format would take this string for rich text and show bold
    // letters without the tags.
    auto* label = box.findChild<QLabel*>(QStringLiteral("text"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>bold</b>"));
}

KV_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
