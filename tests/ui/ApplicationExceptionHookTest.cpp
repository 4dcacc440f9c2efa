// The class library's failures that have no caller to raise to reach the application's exception
// handling: a file stream whose last flush, made by its destructor, fails is reported to
// Application->OnException (or its exception box) like any other unhandled exception.
#include "classes/ApplicationException.h"

#include "FileWriteTestSupport.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"
#include "system/SysConst.h"
#include "ui/Forms.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace FileWriteTest;

TEST(ApplicationExceptionHook, AFileStreamsFailedLastFlushReachesOnException) {
  InitializeForms();
  ASSERT_NE(Application, nullptr);
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  // In a process of its own, under a file size limit: the buffered bytes fail at the destructor.
  const TOutcome o = RunRow({"a stream left to its destructor", TPlace::Missing, TStop::SizeLimit, "", ""},
                            [](const std::string& path) {
                              std::string reported;
                              Application->OnException = [&](TObject* sender, const std::exception& e) {
                                reported += std::string(dynamic_cast<TFileStream*>(sender) ? "[stream] " : "[?] ") +
                                            e.what() + "\n";
                              };
                              {
                                TFileStream stream(QFile::decodeName(path.c_str()), fmCreate);
                                const std::string text = "Журнал станции: Temp=21,5; Давление OK\r\n";
                                stream.WriteBuffer(text.data(), std::int64_t(text.size()));
                              }
                              Application->OnException = nullptr;
                              return reported;
                            });
  EXPECT_EQ(o.Reason.rfind("[stream] Stream write error: " + o.Where + "/Config.txt. ", 0), 0u) << o.Reason;
  EXPECT_NE(o.Reason.find(tooLarge), std::string::npos) << o.Reason;
  EXPECT_EQ(std::count(o.Reason.begin(), o.Reason.end(), '\n'), 1) << "reported once: " << o.Reason;
}

TEST(ApplicationExceptionHook, IsTheApplicationsWhileItExists) {
  InitializeForms();
  std::string seen;
  Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
  HandleApplicationException(nullptr, EWriteError(QStringLiteral("Stream write error: Журнал.txt. Disk full")));
  Application->OnException = nullptr;
  EXPECT_EQ(seen, "Stream write error: Журнал.txt. Disk full");
}

}  // namespace
