/*
 * Starts a program through a forked go-between process and reports, over a pipe, whether exec
 * succeeded and how the program ended within the watch time. The go-between forks the program,
 * learns through a close-on-exec pipe whether exec worked, writes one Jelentes record, then polls
 * waitpid until the program ends or the time is over and writes a second record. The caller blocks
 * only for the first record. A QSocketNotifier reads the second record on the event loop, reaps
 * the go-between and calls vege.
 */
#include "Inditas.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Vidrol {

namespace {

// What the go-between writes back, one record at a time.
struct Jelentes {
    // The records are fixed-size and are written with one write each, so the reader reads whole
    // records in a single read.
    enum Fajta : int { Elindult, NemIndult, Kilepett, Jelzes, Fut } fajta;
    int ertek;   // errno, exit code or signal
    pid_t pid;
};

bool irJelentes(int fd, const Jelentes& j)
{
    // A short or failed write counts as failure; callers in the go-between ignore the result
    // because they exit next anyway.
    return ::write(fd, &j, sizeof j) == ssize_t(sizeof j);
}

bool olvasJelentes(int fd, Jelentes* j)
{
    ssize_t n;
    do
        n = ::read(fd, j, sizeof *j);
    while (n < 0 && errno == EINTR);
    // End of file (0 bytes) returns false: the go-between ended without writing.
    return n == ssize_t(sizeof *j);
}

void lezar(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

pid_t bevar(pid_t pid, int* status, int flags)
{
    pid_t w;
    do
        w = ::waitpid(pid, status, flags);
    while (w < 0 && errno == EINTR);
    return w;
}

// The go-between, between fork and _exit: async-signal-safe calls only.
[[noreturn]] void kozvetito(int jelento, const char* utvonal, char* const* argv, int figyelesMs)
{
    // SIGCHLD is reset so that waitpid can reap the program, and SIGPIPE is reset along with it.
    // Signals blocked in the parent thread are unblocked before exec, since the program inherits
    // the mask.
    struct sigaction alap {};
    alap.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &alap, nullptr);
    ::sigaction(SIGPIPE, &alap, nullptr);
    sigset_t semmi;
    sigemptyset(&semmi);
    ::sigprocmask(SIG_SETMASK, &semmi, nullptr);
    ::setsid();

    // Both ends are close-on-exec, so a successful exec closes the write end silently and read
    // returns 0.
    int exec[2];
    if (::pipe2(exec, O_CLOEXEC) != 0) {
        irJelentes(jelento, {Jelentes::NemIndult, errno, 0});
        ::_exit(0);
    }
    const pid_t p = ::fork();
    if (p == 0) {
        ::close(exec[0]);
        ::close(jelento);
        ::execv(utvonal, argv);
        // errno is saved before write can change it; 127 is the exit status when exec fails.
        const int hiba = errno;
        [[maybe_unused]] ssize_t n = ::write(exec[1], &hiba, sizeof hiba);
        ::_exit(127);
    }
    ::close(exec[1]);
    if (p < 0) {
        irJelentes(jelento, {Jelentes::NemIndult, errno, 0});
        ::_exit(0);
    }
    // The pipe closes without a word when exec succeeded.
    int hiba = 0;
    ssize_t n;
    do
        n = ::read(exec[0], &hiba, sizeof hiba);
    while (n < 0 && errno == EINTR);
    ::close(exec[0]);
    // A whole errno arrived, so exec failed: the failed child is reaped and its errno is passed on
    // as NemIndult.
    if (n == ssize_t(sizeof hiba)) {
        int st;
        bevar(p, &st, 0);
        irJelentes(jelento, {Jelentes::NemIndult, hiba, p});
        ::_exit(0);
    }
    irJelentes(jelento, {Jelentes::Elindult, 0, p});

    // The program is checked every 50 ms. With figyelesMs 120 it is checked at 0, 50, 100 and 150,
    // and the loop stops at 150. With figyelesMs 0 there is one check and then Fut.
    for (int eltelt = 0;; eltelt += 50) {
        int st = 0;
        if (bevar(p, &st, WNOHANG) == p) {
            if (WIFSIGNALED(st))
                irJelentes(jelento, {Jelentes::Jelzes, WTERMSIG(st), p});
            else
                irJelentes(jelento, {Jelentes::Kilepett, WEXITSTATUS(st), p});
            ::_exit(0);
        }
        if (eltelt >= figyelesMs)
            break;
        ::poll(nullptr, 0, 50);
    }
    // Still running: this process ends, the program goes on without it.
    irJelentes(jelento, {Jelentes::Fut, 0, p});
    ::_exit(0);
}

// Turns an errno into the Hungarian reason placed in the caller's message; any other code gets the
// C library text.
QString rendszerHiba(int hiba)
{
    switch (hiba) {
    case ENOENT: return QStringLiteral("a program nem található");
    case EACCES: return QStringLiteral("a program nem futtatható (nincs rá jogosultság)");
    case ENOEXEC: return QStringLiteral("a fájl nem futtatható program");
    case ENOMEM:
    case EAGAIN: return QStringLiteral("nincs elég erőforrás az indításához");
    default: return QString::fromLocal8Bit(std::strerror(hiba));
    }
}

} // namespace

Inditas inditFigyelve(const QString& program, const QStringList& args, int figyelesMs,
                      std::function<void(const QString& hiba)> vege)
{
    Inditas e;
    const QString nev = QFileInfo(program).fileName();
    // A name without a slash is searched on PATH. When it is not found, the result is empty and
    // the error is reported as ENOENT.
    const QString utvonal = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (utvonal.isEmpty()) {
        e.hiba = QStringLiteral("A(z) %1 program nem indítható: %2.").arg(nev, rendszerHiba(ENOENT));
        return e;
    }

    // Everything the children use is made before the fork.
    const QByteArray ut = QFile::encodeName(utvonal);
    std::vector<QByteArray> szovegek;
    szovegek.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        szovegek.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : szovegek)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // Close-on-exec keeps other programs this process starts from inheriting the report pipe and
    // holding it open.
    int jelento[2];
    if (::pipe2(jelento, O_CLOEXEC) != 0) {
        e.hiba = QStringLiteral("A(z) %1 program nem indítható: %2.").arg(nev, rendszerHiba(errno));
        return e;
    }
    const pid_t kozt = ::fork();
    // kozvetito never returns, so the child never runs the code below.
    if (kozt == 0) {
        ::close(jelento[0]);
        kozvetito(jelento[1], ut.constData(), argv.data(), figyelesMs);
    }
    ::close(jelento[1]);
    if (kozt < 0) {
        lezar(jelento[0]);
        e.hiba = QStringLiteral("A(z) %1 program nem indítható: %2.").arg(nev, rendszerHiba(errno));
        return e;
    }

    Jelentes j{};
    const bool jott = olvasJelentes(jelento[0], &j);
    // No record at all, or a record with errno 0, is reported as EIO. The go-between is reaped so
    // that it does not stay a zombie.
    if (!jott || j.fajta != Jelentes::Elindult) {
        lezar(jelento[0]);
        int st;
        bevar(kozt, &st, 0);
        e.hiba = QStringLiteral("A(z) %1 program nem indítható: %2.")
                     .arg(nev, rendszerHiba(jott && j.ertek ? j.ertek : EIO));
        return e;
    }
    e.elindult = true;
    e.pid = j.pid;

    // The read end now waits for the second record: Kilepett, Jelzes or Fut. End of file also
    // wakes the notifier.
    auto* figyelo = new QSocketNotifier(jelento[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(figyelo, &QSocketNotifier::activated, figyelo, [figyelo, kozt, nev, vege = std::move(vege)] {
        // Disabled first, so the fd closed below cannot fire again before deleteLater runs.
        figyelo->setEnabled(false);
        const int fd = int(figyelo->socket());
        Jelentes v{};
        const bool van = olvasJelentes(fd, &v);
        lezar(fd);
        int st;
        // The go-between exits right after its second record, so this wait returns quickly. The
        // program itself was the go-between's child and is not waited for here.
        bevar(kozt, &st, 0);
        figyelo->deleteLater();
        QString hiba;
        // Exit code 0, Fut, or a missing record all leave hiba empty. Only a nonzero exit or a
        // signal is reported.
        if (van && v.fajta == Jelentes::Kilepett && v.ertek != 0)
            hiba = QStringLiteral("A(z) %1 program hibával leállt (kilépési kód: %2).").arg(nev).arg(v.ertek);
        else if (van && v.fajta == Jelentes::Jelzes)
            hiba = QStringLiteral("A(z) %1 program váratlanul leállt (%2. jelzés).").arg(nev).arg(v.ertek);
        if (vege)
            vege(hiba);
    });
    return e;
}

} // namespace Vidrol
