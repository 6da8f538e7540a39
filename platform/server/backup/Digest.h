// The SHA-256 digest of a backup, taken by threads beside the copy, and the
// trailer that carries it after the database's last page (Digest.cpp).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <openssl/evp.h>

namespace server::admin::detail {

class TempTarget;

// Bytes copied per read and write of a backup: long runs for the disk, a
// percent of progress about every 1 MiB.
constexpr qint64 kBytesPerRun = 1 << 20;

// SHA-256 through OpenSSL (the processor's SHA instructions where it has them).
class Sha256 {
public:
    // Raises nothing (it runs in the digest's threads too): a digest that
    // could not be taken is empty.
    Sha256() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1; }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 n) { ok_ = ok_ && EVP_DigestUpdate(ctx_, data, size_t(n)) == 1; }
    QByteArray result()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_, out, &n) != 1)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(out), int(n));
    }

private:
    EVP_MD_CTX* ctx_;
    bool ok_ = false;
};

// The digest of a database: the SHA-256 of the SHA-256 of each of its
// runs of kBytesPerRun bytes in order, so that the runs are hashed by
// threads of their own beside the copy, several at once; the copy waits
// for them only at its end (and while kQueued runs are still to be hashed).
class RunDigests {
public:
    RunDigests()
    {
        const int n = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
        // A thread the system cannot start leaves the digest to those that
        // started, or to the copy's own thread when none did.
        for (int i = 0; i < n; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~RunDigests() { finish(); }
    RunDigests(const RunDigests&) = delete;
    RunDigests& operator=(const RunDigests&) = delete;
    // A buffer of n bytes for the next run: one that was hashed already, so
    // the copy does not take fresh memory for every run.
    QByteArray buffer(int n)
    {
        QByteArray b;
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                b = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        b.resize(n);
        return b;
    }
    // The next run of the database.
    void add(QByteArray run)
    {
        if (workers_.empty()) {
            Sha256 h;
            h.add(run.constData(), run.size());
            digests_.append(h.result());
            spare_.push_back(std::move(run));
            return;
        }
        {
            std::unique_lock lock(mutex_);
            taken_.wait(lock, [this] { return runs_.size() < kQueued; });
            runs_.push_back({digests_.size(), std::move(run)});
            digests_.append(QByteArray());
        }
        wake_.notify_one();
    }
    // Empty when a run's digest could not be taken.
    QByteArray result()
    {
        finish();
        Sha256 all;
        for (const QByteArray& d : digests_) {
            if (d.isEmpty())
                return QByteArray();
            all.add(d.constData(), d.size());
        }
        return all.result();
    }

private:
    static constexpr size_t kQueued = 32;
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            if (t.joinable())
                t.join();
    }
    void work()
    {
        for (;;) {
            std::pair<qsizetype, QByteArray> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return ended_ || !runs_.empty(); });
                if (runs_.empty())
                    return;
                job = std::move(runs_.front());
                runs_.pop_front();
            }
            taken_.notify_one();
            Sha256 h;
            h.add(job.second.constData(), job.second.size());
            const QByteArray d = h.result();
            std::lock_guard lock(mutex_);
            digests_[job.first] = d;
            spare_.push_back(std::move(job.second));
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, taken_;
    std::deque<std::pair<qsizetype, QByteArray>> runs_;
    std::vector<QByteArray> spare_;
    QList<QByteArray> digests_;
    bool ended_ = false;
    std::vector<std::thread> workers_;
};

// The page size by the header; -1 when it gives none that SQLite allows.
qint64 headerPageSize(const QByteArray& head);
// The database's length by its header, or -1 when the header does not give it.
qint64 headerLength(const QByteArray& head);
// The digest of the database's length bytes written after them, at the end of out.
void writeTrailer(QFile& out, qint64 length, const QByteArray& digest, const TempTarget& target);
// The digest of the first length bytes of f; empty when they cannot be read.
QByteArray digestOf(QFile& f, qint64 length);
// The digest written after the database in the temporary file.
void appendDigest(const TempTarget& target);

// Every backup of schema version 5 and later carries its digest (the
// digest came while version 4 was current, so a backup of version 4 or
// before may have none).
constexpr int kFirstDigestedVersion = 5;

enum class Digest { None, Holds, Damaged };

// The digest stored with the backup against its content.
Digest storedDigest(const QString& file);

} // namespace server::admin::detail
