// One TCP connection that never blocks the UI thread: a worker thread per attempt resolves,
// connects and then watches the socket, posting notices to a hidden window; the UI thread does
// all reading and writing on the non-blocking socket.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <memory>
#include <string>

class TcpSocket {
public:
    static constexpr size_t kReceiveChunk = 4096;
    static constexpr size_t kReceivePerNotice = 64 * 1024;
    static constexpr size_t kSendChunk = 1024;

    TcpSocket();
    virtual ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void Connect(const std::string& host, int32_t port);
    void Close();
    bool Flush();
    bool Receive();
    // Ends the previous attempt's thread and drops this socket's notices, also those of an
    // attempt that started no thread. A thread that closing its socket ends is waited for; one
    // stuck in a name lookup or a dial is let go instead: it ends on its own later and posts
    // nothing more.
    void JoinWorker();
    bool IsConnected() const { return m_connected.load(); }
    bool HasSocket() const { return m_socket != 0; }
    // The data-connection thread of this attempt, kept in place of a worker.
    void StartDataConnection();
    void ReleaseDataConnection();

    virtual void OnConnected();
    virtual void OnClosed();
    virtual void OnReceived() { }
    virtual void OnSent() { }
    virtual void OnDataConnection(bool up) { (void)up; }
    virtual void OnError(int32_t code);
    virtual bool Poll();

protected:
    std::string& ReceiveBuffer() { return m_receiveBuffer; }
    std::string& SendBuffer() { return m_sendBuffer; }
    void ClearBuffers();

private:
    friend class SocketNotifyWindow;
    class Attempt;
    static DWORD WINAPI Worker(LPVOID parameter);
    static DWORD WINAPI DataConnectionThread(LPVOID parameter);
    static void RunWorker(Attempt& attempt);
    static void RunDataConnection(Attempt& attempt);
    // Closes the connection, or the socket of an attempt still under way.
    void EndConnectionOrAttempt();
    // Starts the attempt's thread, or posts its failure when none can start.
    void StartThread(std::shared_ptr<Attempt> attempt, LPTHREAD_START_ROUTINE body, UINT failure);
    // The data connection a thread established for the current attempt becomes the socket's.
    void TakeDataConnection();
    // A thread's news of an attempt that has since been closed or replaced is stale.
    bool IsCurrentAttempt(uint32_t attempt) const { return attempt == m_attempt.load(); }

    SOCKET m_socket { 0 };
    std::atomic<bool> m_connected { false };
    // Counts connection attempts; closing moves it on too, so late news of a worker is dropped.
    std::atomic<uint32_t> m_attempt { 0 };
    std::string m_receiveBuffer;
    std::string m_sendBuffer;
    // The thread of the current attempt and what it shares with this socket.
    HANDLE m_thread { nullptr };
    std::shared_ptr<Attempt> m_current;
    HANDLE m_dataConnection { nullptr };
};
