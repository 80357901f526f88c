// A project file edited by hand cannot make a window of the project file itself or of a file that
// another node owns: a node is a window only when its file name ends in ".show" and no earlier
// node names that file. Start-up, Open All, a click in the tree and Delete Window all keep to it.
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>

#include "WaitFor.h"
#include "WindowFixture.h"
#include "panes/CSmartTreeCtrl.h"
#include "CaseName.h"

namespace {

struct EditCase {
    const char* label;
    const char* value; // the second window node's file name as edited
    const char* refusal; // part of the message that refuses it
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.label;
}

class HandEditedProject : public WindowLifecycleTest, public ::testing::WithParamInterface<EditCase> {
protected:
    QStringList Titles() const
    {
        QStringList titles;
        for (CChildFrame* f : app->OpenFrames())
            titles << f->Document()->Title();
        return titles;
    }
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(HandEditedProject, ANodeIsAWindowOnlyOfItsOwnShowFile)
{
    const EditCase& c = GetParam();
    projectPath = MakeProject(QStringLiteral("proj"), { 0, 0 });
    const QString folder = QFileInfo(projectPath).path();
    std::vector<TreeNodeData> nodes;
    ASSERT_TRUE(LoadProjectFile(projectPath, nodes));
    ASSERT_EQ(nodes.size(), 3u);
    nodes[2].m_strValue = c.value; // its path still ends in ".show"
    ASSERT_TRUE(SaveProjectFile(projectPath, nodes));
    const QByteArray projectBytes = Bytes(projectPath);
    const QByteArray firstWindowBytes = Bytes(WindowFile(1));
    Remember(projectPath);

    const auto refused = [&] {
        return MessageBox::lastText().contains(QString::fromUtf8(c.refusal))
            && MessageBox::lastText().contains(QString::fromUtf8(c.value));
    };
    Start();
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("proj_1.show") }) << "at start-up";
    EXPECT_TRUE(refused()) << MessageBox::lastText().toStdString();

    MessageBox::clearRecorded();
    Trigger(CommandId::OpenAllWindows);
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("proj_1.show") }) << "after Open All";
    EXPECT_TRUE(refused()) << MessageBox::lastText().toStdString();

    MessageBox::clearRecorded();
    CSmartTreeCtrl* tree = app->MainFrame()->Tree();
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(1);
    tree->scrollToItem(item);
    ASSERT_TRUE(WaitFor([&] { return tree->TextRect(item).isValid(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->TextRect(item).center());
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("proj_1.show") }) << "after a click in the tree";
    EXPECT_TRUE(refused()) << MessageBox::lastText().toStdString();

    // Saving the one window never reaches the project file.
    TypePeriod(app->OpenWindows()[0], QStringLiteral("777"));
    Trigger(CommandId::Save);
    EXPECT_EQ(Bytes(projectPath), projectBytes);

    // Deleting the edited node deletes no file and closes no window it does not own.
    tree->setCurrentItem(item);
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    Trigger(CommandId::DeleteWindow);
    EXPECT_TRUE(QFileInfo::exists(projectPath));
    EXPECT_TRUE(QFileInfo::exists(WindowFile(1)));
    EXPECT_NE(Bytes(WindowFile(1)), firstWindowBytes) << "it holds the saved period";
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("proj_1.show") });
    std::vector<TreeNodeData> after;
    ASSERT_TRUE(LoadProjectFile(projectPath, after));
    EXPECT_EQ(after.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandEditedProject,
    ::testing::Values(EditCase { "the project file", "proj.bp", "无效" },
        EditCase { "a name without show", "notes.txt", "无效" },
        EditCase { "show in capitals", "proj_2.SHOW", "无效" },
        EditCase { "the first window's file", "proj_1.show", "另一个窗口节点" }),
    ByLabel());

} // namespace
