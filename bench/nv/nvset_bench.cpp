// nvset's wall time against the emulated EEPROM with its write cycle on,
// against the floor of 32 page pauses of 10 ms (320 ms).
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const double kFloorMs = 320.0;

// nvset's exit status, or -1 when spawning fails or the child did not exit normally.
int runNvset(const std::string& image)
{
    std::string program = std::string(TP_BINARY_DIR) + "/bin/nvset";
    std::vector<std::string> env;
    // The child gets the parent's environment plus the simulator settings; cenv points into env's
    // strings, so env must not change until the spawn.
    for (char** e = environ; *e; e++)
        env.push_back(*e);
    env.push_back("LD_PRELOAD=" + std::string(TP_BINARY_DIR) + "/lib/libi2c_eeprom_sim.so");
    // Turns off AddressSanitizer's check that its runtime is loaded first, which the preloaded
    // simulator library would otherwise trip.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    env.push_back("I2C_EEPROM_IMAGE=" + image);
    env.push_back("I2C_EEPROM_TWR_MS=5");
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(&e[0]);
    cenv.push_back(nullptr);
    char name[] = "bench";
    char value[] = "1";
    char* argv[] = {&program[0], name, value, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's standard error goes to /dev/null; the benchmark's own output is untouched.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main()
{
    // mkdtemp replaces the XXXXXX in place; the image path lies inside this directory, and both
    // are removed at the end.
    char dir[] = "/tmp/nvbench.XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 1;
    }
    const std::string image = std::string(dir) + "/eeprom.bin";
    const int runs = 10;
    double best = 1e300, total = 0;
    // Each sample spans the whole spawn, run and exit of nvset; the best and the mean of ten runs
    // are reported.
    for (int i = 0; i < runs; i++) {
        auto start = std::chrono::steady_clock::now();
        if (runNvset(image) != 0) {
            fprintf(stderr, "nvset failed\n");
            return 1;
        }
        std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
        best = d.count() < best ? d.count() : best;
        total += d.count();
    }
    unlink(image.c_str());
    // rmdir succeeds only once the image is unlinked and nothing else remains in the directory.
    rmdir(dir);
    printf(
        "nvset against the emulated part (write cycle 5 ms), %d runs: best %.1f ms, mean %.1f ms; "
        "floor %.0f ms (32 page pauses); best / floor %.3f\n",
        runs, best, total / runs, kFloorMs, best / kFloorMs);
    return 0;
}
