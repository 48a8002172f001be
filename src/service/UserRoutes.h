#pragma once

#include "service/RouteTable.h"

#include <optional>

struct ServiceContext;

// Users, login and logout, security questions and password reset, user management, the
// cloud account.
class UserRoutes
{
public:
    explicit UserRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

private:
    QHttpServerResponse createSuperUser(const RouteCall& call);
    QHttpServerResponse login(const RouteCall& call);
    QHttpServerResponse logout(const RouteCall& call);
    QHttpServerResponse securityQuestions(const RouteCall& call);
    QHttpServerResponse setSecurity(const RouteCall& call);
    QHttpServerResponse checkSecurity(const RouteCall& call);
    QHttpServerResponse resetPassword(const RouteCall& call);
    QHttpServerResponse createOperator(const RouteCall& call);
    // An operator's new password, set by the super administrator; the operator's sessions end.
    QHttpServerResponse setOperatorPassword(const RouteCall& call);
    // The caller's own password, after the old one; the caller's other sessions end.
    QHttpServerResponse changeOwnPassword(const RouteCall& call);
    QHttpServerResponse deleteUser(const RouteCall& call);
    QHttpServerResponse setRights(const RouteCall& call);
    QHttpServerResponse cloudLogin(const RouteCall& call);
    // 429 with Retry-After when the name is locked out; empty otherwise.
    std::optional<QHttpServerResponse> lockedOut(const QString& userName) const;

    ServiceContext& m_ctx;
};
