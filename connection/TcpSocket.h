// One TCP connection that never blocks the UI thread: a worker thread per attempt resolves,
// connects and then watches the socket, posting notices to a hidden window; the UI thread does
// all reading and writing on the non-blocking socket.
#pragma once

#include <winsock2.h>

#include <atomic>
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
    struct WorkerStart;
    static DWORD WINAPI Worker(LPVOID parameter);
    static DWORD WINAPI DataConnectionThread(LPVOID parameter);
    void RunWorker(const std::string& host, int32_t port, uint32_t attempt);
    // A worker's news of an attempt that has since been closed or replaced is stale.
    bool IsCurrentAttempt(uint32_t attempt) const { return attempt == m_attempt.load(); }

    SOCKET m_socket { 0 };
    std::atomic<bool> m_connected { false };
    // Counts connection attempts; closing moves it on too, so a worker can tell it is orphaned.
    std::atomic<uint32_t> m_attempt { 0 };
    std::string m_receiveBuffer;
    std::string m_sendBuffer;
    HANDLE m_thread { nullptr };
    std::atomic<bool> m_stopping { false };
    HANDLE m_dataConnection { nullptr };
};
