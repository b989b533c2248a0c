#include "platform/file_url.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

TEST(FileUrl, WritesAWindowsPathAsAnAddressWhoseOwnSignsAreEscaped) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"C:\\studio\\README.html", "file:///C:/studio/README.html"},
      {"C:\\Program Files\\Diascope Studio\\README.html", "file:///C:/Program%20Files/Diascope%20Studio/README.html"},
      // A name's own "#", "%" and "?" would end the path or start an escape.
      {"D:\\50% #1?\\a.html", "file:///D:/50%25%20%231%3F/a.html"},
      {"C:\\\xC3\xA9t\xC3\xA9\\p.html", "file:///C:/%C3%A9t%C3%A9/p.html"},  // UTF-8, byte by byte
  };
  for (const auto& c : cases) EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
}

}  // namespace
}  // namespace diascope
