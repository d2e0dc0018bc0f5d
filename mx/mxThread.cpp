// Threads: detached POSIX threads started through a start record that the
// new thread owns, with the layer's priorities mapped onto the FIFO policy.
#include "mx/mx.h"
#include "mx/mxPriority.h"

#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

// Number of long arguments carried to a thread entry; StartRecord stores exactly this many and
// linuxEntry passes all ten, in order, to the entry.
const int argCount = 10;

// Built on the heap by mxThreadSpawn and given to pthread_create. When the thread starts, it owns
// the record; if creation fails, the spawner still owns it and frees it.
struct StartRecord {
    MxThreadEntry entry;
    long args[argCount];
};

void* linuxEntry(void* arg)
{
    // Copies the record onto this thread's stack before freeing it, so the heap block is released
    // exactly once and the arguments stay valid for the whole entry call.
    StartRecord record = *static_cast<StartRecord*>(arg);
    mxFree(arg);

    // Asynchronous cancellation lets mxThreadDelete's pthread_cancel stop the thread at any
    // instruction, not only at cancellation points.
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    fprintf(stderr, "New thread, tid = %d / PID = %d\n", static_cast<int>(pthread_self()),
            static_cast<int>(getpid()));

    const long* a = record.args;
    record.entry(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    return nullptr;
}

// Top of the SCHED_FIFO range used for both priority mappings. Falls back to 99 when the query
// fails (-1) or reports 0.
int fifoMax()
{
    const int max = sched_get_priority_max(SCHED_FIFO);
    return max > 0 ? max : 99;
}

}  // namespace

extern "C" {

MxThread mxThreadSpawn(const char* /*name*/, int priority, int /*stackSize*/, MxThreadEntry entry,
                       long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8,
                       long a9, long a10)
{
    // A null entry is refused before anything is allocated, so there is nothing to undo.
    if (entry == nullptr)
        return MX_THREAD_ERROR;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return MX_THREAD_ERROR;
    // Detached, so no join is needed; the returned id is used only for priority and cancellation.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);

    StartRecord* record = static_cast<StartRecord*>(mxMalloc(sizeof(StartRecord)));
    if (record == nullptr) {
        pthread_attr_destroy(&attr);
        return MX_THREAD_ERROR;
    }
    *record = StartRecord{entry, {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10}};

    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, linuxEntry, record);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        mxFree(record);
        return MX_THREAD_ERROR;
    }
    // The priority is set after the thread may already be running. Its result is ignored, so a
    // spawn still succeeds when the priority cannot be applied, for example without root.
    mxThreadSetPriority(thread, priority);
    return thread;
}

int mxThreadDelete(MxThread thread) { return pthread_cancel(thread); }

MxThread mxThreadIdSelf(void) { return pthread_self(); }

const char* mxThreadName(void) { return ""; }

int mxThreadSetPriority(MxThread thread, int priority)
{
    if (!mxPriorityValid(priority)) {
        errno = MX_EPRIORITY;
        return -1;
    }
    printf("thread spawn: mx priority = %d\n", priority);
    const int linuxPriority = mxPriorityToLinux(priority, fifoMax());
    printf("thread spawn: linux priority = %d\n", linuxPriority);
    // Only effective user id 0 gets as far as SCHED_FIFO. Any other user gets -1 after the mapping
    // has been printed, and errno is left unchanged.
    if (geteuid() != 0)
        return -1;
    struct sched_param param = {};
    param.sched_priority = linuxPriority;
    // pthread_setschedparam returns an error number instead of setting errno; any nonzero result
    // becomes -1.
    return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0 ? 0 : -1;
}

int mxThreadGetPriority(MxThread thread, int* priority)
{
    int policy = 0;
    struct sched_param param = {};
    // A null out-pointer or a failed query returns -1 and leaves *priority untouched.
    if (priority == nullptr || pthread_getschedparam(thread, &policy, &param) != 0)
        return -1;
    *priority = mxPriorityFromLinux(param.sched_priority, fifoMax());
    return 0;
}

int mxThreadSuspend(int milliseconds)
{
    if (milliseconds < 0)
        return -1;
    struct timeval tv;
    // Splits milliseconds into seconds and microseconds, e.g. 2500 gives tv_sec 2 and tv_usec
    // 500000.
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    // select with no descriptors serves as the sleep. If a signal interrupts it, it returns -1,
    // and so does this function.
    return select(0, nullptr, nullptr, nullptr, &tv) < 0 ? -1 : 0;
}

// A fixed large value; nothing is measured.
int mxThreadStackAvailable(void) { return 0x7FFFFFFF; }

int mxThreadPause(MxThread /*thread*/) { return -1; }

int mxThreadResume(MxThread /*thread*/) { return -1; }

}  // extern "C"
