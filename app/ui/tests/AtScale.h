#pragma once
// Window tests at 100% and 200% scale. The scale is fixed when the application starts, so a
// case at another scale than this process runs itself again in a child process started at its
// scale (QT_SCALE_FACTOR); the child's output tells what failed.

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <string>

namespace uitest {

// Set in the child's environment, so a child that did not come up at its scale says so
// instead of starting children of its own.
inline constexpr char kChildAtScaleMark[] = "NR_WINDOW_TEST_AT_SCALE";

// The scale this process runs at: 1 or 2.
inline int ProcessScale() { return qRound(qApp->devicePixelRatio()); }

// Runs the current test in a child process started at `scale` and reports its failures.
inline void RunCurrentTestAtScale(int scale) {
  ASSERT_TRUE(qEnvironmentVariableIsEmpty(kChildAtScaleMark)) << "the child did not start at " << scale;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  environment.insert(QString::fromLatin1(kChildAtScaleMark), QString::number(scale));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                          QString::fromLatin1(test->name()))});
  ASSERT_TRUE(child.waitForStarted(-1));
  ASSERT_TRUE(child.waitForFinished(-1));
  const std::string output = child.readAll().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace uitest
