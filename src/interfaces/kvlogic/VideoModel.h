#pragma once

#include "DeviceTreeModelBase.h"

#include <atomic>

// The live view's model: its device tree (the preview tree), the channels it plays,
// whether the live view page is the one in front, and whether the cloud (P2P) account is
// logged in (NyLoginImplement reports it), so that leaving the client can log it out.
class KVLOGIC_EXPORT VideoModel : public DeviceTreeModelBase
{
    Q_OBJECT
public:
    explicit VideoModel(QObject* parent = nullptr);

    // The home page tells the model whether the live view page is shown (true) or
    // another play page is (false).
    void isLivePage(bool livePage);
    bool livePageShown() const { return m_livePage.load(); }

    bool getP2PLoginState() const { return m_p2pLoggedIn.load(); }
    void setP2PLoginState(bool loggedIn);

signals:
    void sig_livePageChanged(bool livePage);

private:
    std::atomic<bool> m_livePage{false};
    std::atomic<bool> m_p2pLoggedIn{false};
};

KVLOGIC_EXPORT VideoModel* kvVideoModel();
