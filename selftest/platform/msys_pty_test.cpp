// Which named pipes are the pseudo-terminal of an msys or cygwin terminal
// emulator, by name alone, checked on every platform.
#include "platform/msys_pty.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MsysPtyPipeName, EveryPipeOfAnMsysOrCygwinPseudoTerminal) {
    struct Case {
        const char* name;
        bool terminal;
    };
    const Case cases[] = {
        {"\\msys-1888ae32e00d56aa-pty0-to-master", true},
        {"\\msys-1888ae32e00d56aa-pty0-from-master", true},
        {"\\msys-1888ae32e00d56aa-pty12-to-master-nat", true},
        {"\\msys-1888ae32e00d56aa-pty12-from-master-nat", true},
        {"\\msys-1888AE32E00D56AA-pty3-echoloop", true},
        {"\\cygwin-e022582115c10879-pty4-to-master-nat", true},
        {"\\cygwin-e022582115c10879-pty4-from-master", true},
        {"\\msys-0-pty0-x", true},
        // Not a pseudo-terminal: another kind of msys pipe, or a part missing.
        {"\\msys-1888ae32e00d56aa-pipe-to-master", false},
        {"\\msys-1888ae32e00d56aa-pty0-", false},
        {"\\msys-1888ae32e00d56aa-pty0", false},
        {"\\msys-1888ae32e00d56aa-pty-to-master", false},
        {"\\msys-1888ae32e00d56aa-ptyX-to-master", false},
        {"\\msys--pty0-to-master", false},
        {"\\msys-18g8-pty0-to-master", false},
        {"msys-1888ae32e00d56aa-pty0-to-master", false},
        {"\\msys2-1888ae32e00d56aa-pty0-to-master", false},
        {"\\MSYS-1888ae32e00d56aa-pty0-to-master", false},
        {"\\Device\\NamedPipe\\msys-1888ae32e00d56aa-pty0-to-master", false},
        {"\\mintty-pty0-to-master", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::is_msys_pty_pipe_name(c.name), c.terminal) << c.name;
}

}  // namespace
