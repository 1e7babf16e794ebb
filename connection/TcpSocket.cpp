#include "TcpSocket.h"

#include "ServerList.h"
#include "SocketNotifyWindow.h"

#include <connmgr.h>

#include <cstring>
#include <memory>

struct TcpSocket::WorkerStart {
    TcpSocket* socket;
    std::string host;
    int32_t port;
    uint32_t attempt;
};

TcpSocket::TcpSocket()
{
    WSADATA data {};
    WSAStartup(MAKEWORD(2, 2), &data);
    SocketNotifyWindow::Instance();
}

TcpSocket::~TcpSocket()
{
    m_stopping = true;
    if (m_connected)
        Close();
    else if (m_socket) {
        closesocket(m_socket);
        m_socket = 0;
    }
    JoinWorker();
    WSACleanup();
    ReleaseDataConnection();
}

void TcpSocket::Connect(const std::string& host, int32_t port)
{
    if (m_connected)
        Close();
    JoinWorker();
    const uint32_t attempt = ++m_attempt;
    if (!m_socket) {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET)
            m_socket = 0;
    }
    if (!m_socket) {
        SocketNotifyWindow::Instance().Post(SocketNotifyWindow::kFailed, this, attempt);
        return;
    }
    auto* start = new WorkerStart { this, host, port, attempt };
    m_thread = CreateThread(nullptr, 0, &TcpSocket::Worker, start, 0, nullptr);
    if (!m_thread) {
        delete start;
        SocketNotifyWindow::Instance().Post(SocketNotifyWindow::kFailed, this, attempt);
    }
}

void TcpSocket::Close()
{
    // The worker may still be connecting or watching; whatever it reports now is dropped.
    ++m_attempt;
    m_connected = false;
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
    // The worker pauses after every notice, so one chunk per notice would cap a large profile
    // at a few dozen kilobytes a second: take what has arrived, bounded, chunk by chunk. A close
    // or error after the first chunk waits for the next notice so the bytes before it are read.
    char chunk[kReceiveChunk];
    for (size_t taken = 0; taken < kReceivePerNotice;) {
        int received = recv(m_socket, chunk, sizeof chunk, 0);
        if (received <= 0) {
            if (taken > 0)
                break;
            Close();
            return false;
        }
        m_receiveBuffer.append(chunk, static_cast<size_t>(received));
        taken += static_cast<size_t>(received);
        if (static_cast<size_t>(received) < sizeof chunk)
            break;
    }
    OnReceived();
    return true;
}

void TcpSocket::JoinWorker()
{
    if (!m_thread)
        return;
    while (WaitForSingleObject(m_thread, 60000) == WAIT_TIMEOUT) {
    }
    HWND window = SocketNotifyWindow::Instance().hwnd();
    MSG message;
    while (PeekMessageW(&message, window, SocketNotifyWindow::kConnected, SocketNotifyWindow::kLastNotice, PM_REMOVE)) {
        auto* owner = reinterpret_cast<TcpSocket*>(message.lParam);
        if (owner != this)
            DispatchMessageW(&message);
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
}

DWORD WINAPI TcpSocket::Worker(LPVOID parameter)
{
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    start->socket->RunWorker(start->host, start->port, start->attempt);
    return 0;
}

void TcpSocket::RunWorker(const std::string& host, int32_t port, uint32_t attempt)
{
    const SocketNotifyWindow& window = SocketNotifyWindow::Instance();
    SOCKET s = m_socket;
    hostent* entry = gethostbyname(host.c_str());
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
        window.Post(SocketNotifyWindow::kFailed, this, attempt);
        return;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        window.Post(SocketNotifyWindow::kFailed, this, attempt);
        return;
    }
    // The UI thread marks the socket connected when it takes this notice, and only if the attempt
    // is still current: going offline meanwhile must not bring the connection back.
    window.Post(SocketNotifyWindow::kConnected, this, attempt);

    u_long nonBlocking = 1;
    int attempts = 0;
    while (ioctlsocket(s, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEINPROGRESS || ++attempts > 51) {
            window.Post(SocketNotifyWindow::kFailed, this, attempt);
            return;
        }
        Sleep(100);
    }

    while (!m_stopping && IsCurrentAttempt(attempt)) {
        fd_set readable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        FD_SET(s, &readable);
        FD_SET(s, &failed);
        timeval timeout { 10, 0 };
        int count = select(0, &readable, nullptr, &failed, &timeout);
        if (count > 0) {
            if (m_stopping || !IsCurrentAttempt(attempt))
                return;
            window.Post(SocketNotifyWindow::kReadable, this, attempt);
            Sleep(100);
        } else if (count == SOCKET_ERROR) {
            if (m_stopping || !IsCurrentAttempt(attempt))
                return;
            if (WSAGetLastError() == WSAEINPROGRESS) {
                Sleep(100);
                continue;
            }
            window.Post(SocketNotifyWindow::kFailed, this, attempt);
            return;
        }
    }
}

void TcpSocket::StartDataConnection()
{
    JoinWorker();
    m_thread = CreateThread(nullptr, 0, &TcpSocket::DataConnectionThread, this, 0, nullptr);
    if (!m_thread)
        SocketNotifyWindow::Instance().Post(SocketNotifyWindow::kDataConnectionFailed, this);
}

void TcpSocket::ReleaseDataConnection()
{
    if (!m_dataConnection)
        return;
    ConnMgrReleaseConnection(m_dataConnection, 0);
    CloseHandle(m_dataConnection);
    m_dataConnection = nullptr;
}

DWORD WINAPI TcpSocket::DataConnectionThread(LPVOID parameter)
{
    auto* self = static_cast<TcpSocket*>(parameter);
    self->ReleaseDataConnection();
    CONNMGR_CONNECTIONINFO info {};
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = 0;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    std::u16string url = u"http://";
    for (char c : std::string(ServerList::kPrimaryHost))
        url += static_cast<char16_t>(c);
    url += u"/";
    DWORD index = 0;
    if (ConnMgrMapURL(url.c_str(), &info.guidDestNet, &index) != S_OK)
        info.guidDestNet = IID_DestNetInternet;
    DWORD status = 0;
    HANDLE connection = nullptr;
    bool up = ConnMgrEstablishConnectionSync(&info, &connection, 30000, &status) == S_OK;
    if (up)
        self->m_dataConnection = connection;
    SocketNotifyWindow::Instance().Post(up ? SocketNotifyWindow::kDataConnectionUp : SocketNotifyWindow::kDataConnectionFailed, self);
    return 0;
}
