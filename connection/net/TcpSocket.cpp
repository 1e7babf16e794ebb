#include <net/TcpSocket.h>

#include <net/ServiceHost.h>
#include <net/SocketNotifyWindow.h>

#include <connmgr.h>

#include <cstring>
#include <mutex>
#include <utility>

// What one attempt's thread shares with its socket. The thread never touches the socket object,
// so the socket can let go of it at any moment, even while it waits on a name lookup or a dial
// that nothing can cut short; once let go, it posts nothing more and ends at its next step.
class TcpSocket::Attempt {
public:
    Attempt(TcpSocket& socket, HWND window, uint32_t id, std::string host = {}, int32_t port = 0)
        : host(std::move(host))
        , port(port)
        , handle(socket.m_socket)
        , m_socket(&socket)
        , m_window(window)
        , m_id(id)
    {
    }
    ~Attempt()
    {
        CloseHandle(m_letGoEvent);
        CloseHandle(m_readEvent);
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    const std::string host;
    const int32_t port;
    // The socket worker's socket; the socket object closes it, which ends a connect or a select.
    const SOCKET handle;

    // False once the socket let go: the notice would speak of an attempt nobody waits for.
    bool Post(UINT message)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_letGo)
            return false;
        SocketNotifyWindow::Post(m_window, message, m_socket, m_id);
        return true;
    }

    // The worker's notice that the socket can be read. A trickle of small reads yields 100 ms
    // between notices so the UI thread is not flooded; while the read a notice led to left bytes
    // waiting, the worker goes straight on, so a large profile moves at the speed of the bytes.
    // The pause counts from the read, or from the notice when no read comes within it, and is
    // waited out only when bytes come within it: an idle connection's worker sleeps in select
    // until the next bytes, with no wake-up of its own. False when the socket let go.
    bool PostReadable()
    {
        if (m_pausing) {
            const DWORD since = GetTickCount() - m_pauseStart;
            if (since < kNoticePause && WaitForLetGo(kNoticePause - since))
                return false;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_letGo)
            return false;
        ResetEvent(m_readEvent);
        m_bytesLeft = false;
        SocketNotifyWindow::Post(m_window, SocketNotifyWindow::kReadable, m_socket, m_id);
        return true;
    }
    // After a notice: waits for its read. True when the socket let go.
    bool AwaitRead()
    {
        const HANDLE events[] = { m_letGoEvent, m_readEvent };
        const DWORD woke = WaitForMultipleObjects(2, events, FALSE, kNoticePause);
        if (woke == WAIT_OBJECT_0)
            return true;
        // No read within the pause: it has passed, counted from the notice.
        m_pausing = false;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        m_pausing = !m_bytesLeft;
        m_pauseStart = GetTickCount();
        return false;
    }
    // The UI thread's side: it read, and bytes still wait on the socket or not.
    void ReadDone(bool bytesLeft)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_bytesLeft = bytesLeft;
        SetEvent(m_readEvent);
    }

    // Around a call that closing the socket cannot end. Entering fails once the socket let go;
    // leaving tells whether it let go meanwhile.
    bool EnterBlockingCall()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_blocked = !m_letGo;
        return m_blocked;
    }
    bool LeaveBlockingCall()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_blocked = false;
        return !m_letGo;
    }

    // Waits up to `milliseconds`; true at once when the socket lets go.
    bool WaitForLetGo(DWORD milliseconds) { return WaitForSingleObject(m_letGoEvent, milliseconds) == WAIT_OBJECT_0; }
    bool IsLetGo() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_letGo;
    }

    // The socket's side. Returns true when the thread is inside a blocking call: it cannot be
    // waited for, and it will not enter another.
    bool LetGoNow()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_letGo) {
            m_letGo = true;
            SetEvent(m_letGoEvent);
        }
        return m_blocked;
    }

    // The thread's side of an established data connection: kept here and announced, or
    // released by the thread itself when the socket let go first.
    void HandOver(HANDLE connection)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_letGo) {
                m_dataConnection = connection;
                SocketNotifyWindow::Post(m_window, SocketNotifyWindow::kDataConnectionUp, m_socket, m_id);
                return;
            }
        }
        ConnMgrReleaseConnection(connection, 0);
        CloseHandle(connection);
    }
    HANDLE TakeDataConnection()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_dataConnection, nullptr);
    }

private:
    TcpSocket* const m_socket; // only as the notices' tag
    const HWND m_window;
    const uint32_t m_id;
    static constexpr DWORD kNoticePause = 100;
    // The worker's own: whether the next notice waits for the pause that began at m_pauseStart.
    bool m_pausing { false };
    DWORD m_pauseStart { 0 };
    HANDLE m_letGoEvent { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    HANDLE m_readEvent { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    mutable std::mutex m_lock;
    bool m_letGo { false };
    bool m_bytesLeft { false };
    bool m_blocked { false };
    HANDLE m_dataConnection { nullptr };
};

TcpSocket::TcpSocket()
{
    WSADATA data {};
    WSAStartup(MAKEWORD(2, 2), &data);
    SocketNotifyWindow::Instance();
}

TcpSocket::~TcpSocket()
{
    EndConnectionOrAttempt();
    JoinWorker();
    WSACleanup();
    ReleaseDataConnection();
}

void TcpSocket::Connect(const std::string& host, int32_t port)
{
    EndConnectionOrAttempt();
    JoinWorker();
    const uint32_t attempt = ++m_attempt;
    if (!m_socket) {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET)
            m_socket = 0;
    }
    HWND window = SocketNotifyWindow::Instance().hwnd();
    if (!m_socket) {
        SocketNotifyWindow::Post(window, SocketNotifyWindow::kFailed, this, attempt);
        return;
    }
    StartThread(std::make_shared<Attempt>(*this, window, attempt, host, port), &TcpSocket::Worker,
        SocketNotifyWindow::kFailed);
}

void TcpSocket::StartThread(std::shared_ptr<Attempt> attempt, LPTHREAD_START_ROUTINE body, UINT failure)
{
    // The thread holds its own reference, handed over through the parameter.
    auto* parameter = new std::shared_ptr<Attempt>(attempt);
    m_thread = CreateThread(nullptr, 0, body, parameter, 0, nullptr);
    if (!m_thread) {
        delete parameter;
        attempt->Post(failure);
        return;
    }
    m_current = std::move(attempt);
}

void TcpSocket::EndConnectionOrAttempt()
{
    if (m_connected)
        Close();
    else if (m_socket) {
        // An attempt still under way: its socket goes with it, so its worker cannot connect it.
        closesocket(m_socket);
        m_socket = 0;
    }
}

void TcpSocket::Close()
{
    // The worker may still be connecting or watching; whatever it reports now is dropped.
    ++m_attempt;
    m_connected = false;
    if (m_current)
        m_current->LetGoNow();
    if (m_socket)
        closesocket(m_socket);
    m_socket = 0;
    OnClosed();
}

void TcpSocket::ClearBuffers()
{
    m_receiveBuffer.clear();
    m_sendBuffer.clear();
}

void TcpSocket::OnConnected()
{
    m_connected = true;
}

void TcpSocket::OnClosed()
{
    m_connected = false;
    ClearBuffers();
}

void TcpSocket::OnError(int32_t code)
{
    (void)code;
    Close();
}

bool TcpSocket::Poll()
{
    if (!m_socket || !m_connected)
        return false;
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_socket, &readable);
    FD_SET(m_socket, &writable);
    FD_SET(m_socket, &failed);
    timeval zero {};
    int count = select(0, &readable, &writable, &failed, &zero);
    if (count == SOCKET_ERROR || FD_ISSET(m_socket, &failed)) {
        OnError(WSAGetLastError());
        return false;
    }
    bool flushed = !FD_ISSET(m_socket, &writable) || Flush();
    if (!flushed)
        return false;
    // Flushing may have closed the socket.
    if (!m_socket)
        return false;
    return !FD_ISSET(m_socket, &readable) || Receive();
}

bool TcpSocket::Flush()
{
    if (m_sendBuffer.empty()) {
        OnSent();
        return true;
    }
    size_t sent = 0;
    int result = 0;
    while (sent < m_sendBuffer.size()) {
        size_t chunk = m_sendBuffer.size() - sent;
        if (chunk > kSendChunk)
            chunk = kSendChunk;
        result = send(m_socket, m_sendBuffer.data() + sent, static_cast<int>(chunk), 0);
        if (result <= 0)
            break;
        sent += static_cast<size_t>(result);
    }
    m_sendBuffer.erase(0, sent);
    if (!m_sendBuffer.empty()) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            OnError(error);
            return false;
        }
    }
    OnSent();
    return true;
}

bool TcpSocket::Receive()
{
    // Takes what has arrived, bounded per notice, chunk by chunk. A close or error after the
    // first chunk waits for the next notice so the bytes before it are read.
    char chunk[kReceiveChunk];
    bool bytesLeft = false;
    for (size_t taken = 0;;) {
        int received = recv(m_socket, chunk, sizeof chunk, 0);
        if (received <= 0) {
            if (taken == 0) {
                Close();
                return false;
            }
            // The close or the error is still to be taken.
            bytesLeft = received == 0 || WSAGetLastError() != WSAEWOULDBLOCK;
            break;
        }
        m_receiveBuffer.append(chunk, static_cast<size_t>(received));
        taken += static_cast<size_t>(received);
        if (static_cast<size_t>(received) < sizeof chunk || taken >= kReceivePerNotice) {
            // More may have arrived while this was read.
            u_long pending = 0;
            bytesLeft = ioctlsocket(m_socket, FIONREAD, &pending) == 0 && pending > 0;
            break;
        }
    }
    if (m_current)
        m_current->ReadDone(bytesLeft);
    OnReceived();
    return true;
}

void TcpSocket::JoinWorker()
{
    if (m_thread) {
        const bool stuck = m_current->LetGoNow();
        if (!stuck)
            WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
        TakeDataConnection();
        m_current.reset();
    }
    // Also with no thread: an attempt that could get no socket or thread posted its own failure,
    // and that notice must not outlive this socket.
    HWND window = SocketNotifyWindow::Instance().hwnd();
    MSG message;
    while (PeekMessageW(&message, window, SocketNotifyWindow::kConnected, SocketNotifyWindow::kLastNotice, PM_REMOVE)) {
        auto* owner = reinterpret_cast<TcpSocket*>(message.lParam);
        if (owner != this)
            DispatchMessageW(&message);
    }
}

DWORD WINAPI TcpSocket::Worker(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<Attempt>> attempt(static_cast<std::shared_ptr<Attempt>*>(parameter));
    RunWorker(**attempt);
    return 0;
}

void TcpSocket::RunWorker(Attempt& attempt)
{
    if (!attempt.EnterBlockingCall())
        return;
    sockaddr_in address {};
    const hostent* entry = gethostbyname(attempt.host.c_str());
    const bool resolved = entry && entry->h_addr_list && entry->h_addr_list[0];
    if (resolved)
        memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    if (!attempt.LeaveBlockingCall())
        return;
    if (!resolved) {
        attempt.Post(SocketNotifyWindow::kFailed);
        return;
    }
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(attempt.port));
    const SOCKET s = attempt.handle;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        attempt.Post(SocketNotifyWindow::kFailed);
        return;
    }
    // The UI thread marks the socket connected when it takes this notice, and only if the attempt
    // is still current: going offline meanwhile must not bring the connection back.
    if (!attempt.Post(SocketNotifyWindow::kConnected))
        return;

    u_long nonBlocking = 1;
    int tries = 0;
    while (ioctlsocket(s, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEINPROGRESS || ++tries > 51) {
            attempt.Post(SocketNotifyWindow::kFailed);
            return;
        }
        if (attempt.WaitForLetGo(100))
            return;
    }

    while (!attempt.IsLetGo()) {
        fd_set readable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        FD_SET(s, &readable);
        FD_SET(s, &failed);
        // No time-out: closing the socket ends the select, so there is nothing to look for.
        int count = select(0, &readable, nullptr, &failed, nullptr);
        if (count > 0) {
            if (!attempt.PostReadable() || attempt.AwaitRead())
                return;
        } else if (count == SOCKET_ERROR) {
            if (attempt.IsLetGo())
                return;
            if (WSAGetLastError() == WSAEINPROGRESS) {
                attempt.WaitForLetGo(100);
                continue;
            }
            attempt.Post(SocketNotifyWindow::kFailed);
            return;
        }
    }
}

void TcpSocket::StartDataConnection()
{
    JoinWorker();
    ReleaseDataConnection();
    const uint32_t attempt = ++m_attempt;
    StartThread(std::make_shared<Attempt>(*this, SocketNotifyWindow::Instance().hwnd(), attempt),
        &TcpSocket::DataConnectionThread, SocketNotifyWindow::kDataConnectionFailed);
}

void TcpSocket::ReleaseDataConnection()
{
    if (!m_dataConnection)
        return;
    ConnMgrReleaseConnection(m_dataConnection, 0);
    CloseHandle(m_dataConnection);
    m_dataConnection = nullptr;
}

void TcpSocket::TakeDataConnection()
{
    HANDLE connection = m_current ? m_current->TakeDataConnection() : nullptr;
    if (!connection)
        return;
    ReleaseDataConnection();
    m_dataConnection = connection;
}

DWORD WINAPI TcpSocket::DataConnectionThread(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<Attempt>> attempt(static_cast<std::shared_ptr<Attempt>*>(parameter));
    RunDataConnection(**attempt);
    return 0;
}

void TcpSocket::RunDataConnection(Attempt& attempt)
{
    CONNMGR_CONNECTIONINFO info {};
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = 0;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    std::u16string url = u"http://";
    for (char c : std::string(kServiceHost))
        url += static_cast<char16_t>(c);
    url += u"/";
    DWORD index = 0;
    if (ConnMgrMapURL(url.c_str(), &info.guidDestNet, &index) != S_OK)
        info.guidDestNet = IID_DestNetInternet;
    if (!attempt.EnterBlockingCall())
        return;
    DWORD status = 0;
    HANDLE connection = nullptr;
    const bool up = ConnMgrEstablishConnectionSync(&info, &connection, 30000, &status) == S_OK;
    attempt.LeaveBlockingCall();
    if (up) {
        attempt.HandOver(connection);
        return;
    }
    if (connection) {
        ConnMgrReleaseConnection(connection, 0);
        CloseHandle(connection);
    }
    attempt.Post(SocketNotifyWindow::kDataConnectionFailed);
}
