#pragma once
// A plug-in reads its configuration from a fixed path of the panel ("/opt/touch/calfile") and
// from nowhere else. A test gives it a scratch file there instead:
//
//   tp::testkit::RedirectedPath settings("/opt/touch/calfile", scratchFolder + "/calfile");
//
// A program that links the test kit defines open() and fopen() (and their 64-bit twins)
// itself; while a RedirectedPath lives, opening exactly its fixed path opens the scratch file,
// and every other path goes straight to the real call. Plug-ins loaded into the program bind
// to these definitions through ordinary symbol resolution. Only test programs do this:
// touchhost and the panel open the fixed path itself.

#include <string>

namespace tp::testkit {

class RedirectedPath {
public:
    RedirectedPath(std::string fixedPath, std::string scratchPath);
    ~RedirectedPath();
    RedirectedPath(const RedirectedPath&) = delete;
    RedirectedPath& operator=(const RedirectedPath&) = delete;

    const std::string& scratchPath() const { return m_scratch; }

private:
    std::string m_fixed;
    std::string m_scratch;
};

}  // namespace tp::testkit
