#include "failure/fatal_signals.h"

#include <signal.h>

namespace noimd::failure {

std::vector<int> fatal_signals() {
    std::vector<int> numbers = {
        SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1,
        SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
        SIGIO,
#elif defined(SIGPOLL)
        SIGPOLL,
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGEMT
        SIGEMT,
#endif
#ifdef SIGLOST
        SIGLOST,
#endif
    };
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // SIGRTMIN is the first the C library leaves free (glibc keeps two below
    // it for its threads).
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
#endif
    return numbers;
}

bool inherited_as_ignored(int number) {
    struct sigaction old {};
    return ::sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace noimd::failure
