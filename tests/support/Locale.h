#pragma once
// Puts the process under a German locale (decimal comma) for a scope, building it with
// localedef when the system has none installed, so number-text code meets a comma locale
// on any machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>

extern char** environ;

class GermanLocale {
public:
    // A built locale goes under `dir`, which must outlive this object.
    explicit GermanLocale(const std::filesystem::path& dir) : savedC_(std::setlocale(LC_ALL, nullptr)) {
        if (const char* old = std::getenv("LOCPATH")) savedLocPath_ = old;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name)) {
                name_ = name;
                return;
            }
        }
        std::filesystem::path out = dir / "locales";
        std::filesystem::create_directories(out);
        int status = RunLocaledef(out / "de_DE.UTF-8");
        if (status != 0) {
            reason_ = "no de_DE locale is installed and " +
                      (status < 0 ? std::string("localedef could not be run")
                                  : "localedef failed to build one (exit " + std::to_string(status) + ")");
            return;
        }
        setenv("LOCPATH", out.c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            name_ = "de_DE.UTF-8";
        } else {
            reason_ = "localedef built de_DE.UTF-8 but setlocale refused it";
        }
    }
    ~GermanLocale() {
        // The C++ global locale first: setting it also sets the C locale, put back after.
        if (savedCpp_) std::locale::global(*savedCpp_);
        std::setlocale(LC_ALL, savedC_.c_str());
        if (savedLocPath_) {
            setenv("LOCPATH", savedLocPath_->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return std::string(std::localeconv()->decimal_point) == ","; }
    // The name setlocale took; empty when none.
    const std::string& name() const { return name_; }
    // Why the locale could not be made, for the skip message.
    std::string reason() const { return reason_.empty() ? "the de_DE locale has no decimal comma" : reason_; }

    // Makes C++ streams and std::locale() German as well, until this object goes.
    void AlsoForStreams() {
        if (name_.empty()) return;
        if (!savedCpp_) savedCpp_ = std::locale();
        std::locale::global(std::locale(name_));
    }

private:
    // Runs localedef without a shell, so the folder name is never read as a command; its exit
    // status, or -1 when it could not be run or was killed.
    static int RunLocaledef(const std::filesystem::path& target) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string path = target.string();
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                        const_cast<char*>("-f"), const_cast<char*>("UTF-8"), path.data(), nullptr};
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string savedC_;
    std::optional<std::string> savedLocPath_;
    std::optional<std::locale> savedCpp_;
    std::string name_;
    std::string reason_;
};
