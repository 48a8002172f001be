// User management, for the super administrator: the users, the rights of each, adding
// and deleting operators, setting an operator's password.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Users": "用户",
        "Add user": "添加用户",
        "Delete user": "删除用户",
        "User name": "用户名",
        "Password": "密码",
        "Confirm password": "确认密码",
        "Rights": "权限",
        "Super administrator": "超级管理员",
        "Operator": "操作员",
        "The super administrator has every right.": "超级管理员拥有全部权限。",
        "Only the super administrator can manage users.": "只有超级管理员可以管理用户。",
        "Enter a user name and a password.": "请输入用户名和密码。",
        "The passwords do not match.": "两次输入的密码不一致。",
        "This user name is taken.": "该用户名已存在。",
        "Delete the user %1?": "确定删除用户 %1？",
        "Delete": "删除",
        "Deleted": "已删除",
        "Added": "已添加",
        "Set password": "设置密码",
        "New password": "新密码",
        "Password set": "密码已设置",
        "8 to 16 characters, with a letter and a digit or special character.": "8至16个字符，须包含字母以及数字或特殊字符。",
        "Quit": "退出",
        "EMap": "电子地图",
        "Record Schedule": "录像计划",
        "Setting": "设置",
        "Device Manage": "设备管理",
        "Event Retrieval": "事件检索",
        "Alarm Configuration": "报警配置",
        "Alarm Information": "报警信息",
        "System Log": "系统日志",
        "LivePlay": "实时预览",
        "Playback": "远程回放"
    });
    kv.addTexts("de", {
        "Users": "Benutzer",
        "Add user": "Benutzer hinzufügen",
        "Delete user": "Benutzer löschen",
        "User name": "Benutzername",
        "Password": "Passwort",
        "Confirm password": "Passwort bestätigen",
        "Rights": "Rechte",
        "Super administrator": "Superadministrator",
        "Operator": "Bediener",
        "The super administrator has every right.": "Der Superadministrator hat alle Rechte.",
        "Only the super administrator can manage users.":
            "Nur der Superadministrator kann Benutzer verwalten.",
        "Enter a user name and a password.": "Bitte einen Benutzernamen und ein Passwort eingeben.",
        "The passwords do not match.": "Die Passwörter stimmen nicht überein.",
        "This user name is taken.": "Dieser Benutzername ist vergeben.",
        "Delete the user %1?": "Den Benutzer %1 löschen?",
        "Delete": "Löschen",
        "Deleted": "Gelöscht",
        "Added": "Hinzugefügt",
        "Set password": "Passwort festlegen",
        "New password": "Neues Passwort",
        "Password set": "Passwort festgelegt",
        "8 to 16 characters, with a letter and a digit or special character.":
            "8 bis 16 Zeichen, mit einem Buchstaben und einer Ziffer oder einem Sonderzeichen.",
        "Quit": "Beenden",
        "EMap": "E-Karte",
        "Record Schedule": "Aufzeichnungsplan",
        "Setting": "Einstellungen",
        "Device Manage": "Geräteverwaltung",
        "Event Retrieval": "Ereignissuche",
        "Alarm Configuration": "Alarmkonfiguration",
        "Alarm Information": "Alarminformationen",
        "System Log": "Systemprotokoll",
        "LivePlay": "Live-Ansicht",
        "Playback": "Wiedergabe"
    });

    kv.addTexts("de", {
        "Set password": "Passwort festlegen",
        "New password": "Neues Passwort",
        "Password set": "Passwort festgelegt",
        "8 to 16 characters, with a letter and a digit or special character.": "8 bis 16 Zeichen, mit einem Buchstaben und einer Ziffer oder einem Sonderzeichen."
    });

    var PASSWORD_RULE = "8 to 16 characters, with a letter and a digit or special character.";
    // The same rule as the client's password dialogs and the service: 8 to 16 UTF-16 code
    // units, an ASCII letter, and a digit or a character that is no letter and no space.
    function passwordMeetsRules(password) {
        return password.length >= 8 && password.length <= 16 && /[a-zA-Z]/.test(password) &&
            /[^a-zA-Z\s]/.test(password);
    }
    // The toast for a password the rule refuses, or for two entries that differ; "" when fine.
    function passwordProblem(password, confirm) {
        if (!passwordMeetsRules(password))
            return kv.t(PASSWORD_RULE);
        if (password !== confirm)
            return kv.t("The passwords do not match.");
        return "";
    }
    function ruleHint() {
        return kv.el("div", { className: "muted ruleHint", text: kv.t(PASSWORD_RULE) });
    }

    var RIGHTS = [[1, "Quit"], [2, "EMap"], [3, "Record Schedule"], [4, "Setting"], [5, "Device Manage"],
        [6, "Event Retrieval"], [7, "Alarm Configuration"], [8, "Alarm Information"], [9, "System Log"],
        [10, "LivePlay"], [11, "Playback"]];
    var state = null;

    function selectedUser() {
        return state.users.filter(function (u) { return u.userName === state.selected; })[0] || null;
    }

    function rightBoxes(granted, disabled) {
        return kv.el("div", { className: "rights" }, RIGHTS.map(function (r) {
            return kv.el("label", { className: "field right" }, [
                kv.el("input", { type: "checkbox", value: String(r[0]), checked: granted.indexOf(r[0]) >= 0, disabled: disabled }),
                kv.t(r[1])
            ]);
        }));
    }
    function checkedRights(box) {
        return Array.prototype.slice.call(box.querySelectorAll("input[type=checkbox]"))
            .filter(function (c) { return c.checked; })
            .map(function (c) { return Number(c.value); });
    }

    function renderList() {
        var list = kv.el("ul", { className: "tree users" });
        state.users.forEach(function (user) {
            list.appendChild(kv.el("li", {
                className: user.userName === state.selected ? "selected" : "",
                dataset: { user: user.userName },
                on: { click: function () { state.selected = user.userName; render(); } }
            }, [
                kv.el("span", { text: user.userName }),
                kv.el("span", { className: "muted", text: "  " + kv.t(user.userType === kv.USER_TYPE_SUPER_ADMINISTRATOR ? "Super administrator" : "Operator") })
            ]));
        });
        kv.clear(state.side);
        kv.append(state.side, [
            kv.el("div", { className: "toolbar" }, kv.el("button", { className: "btn primary addBtn", text: kv.t("Add user"), on: { click: addUser } })),
            list
        ]);
    }

    function renderDetail() {
        var user = selectedUser();
        kv.clear(state.main);
        if (!user) {
            state.main.appendChild(kv.el("div", { className: "empty", text: kv.t("No data") }));
            return;
        }
        var superUser = user.userType === kv.USER_TYPE_SUPER_ADMINISTRATOR;
        var boxes = rightBoxes(user.rights || [], superUser);
        kv.append(state.main, [
            kv.el("h3", { text: user.userName }),
            kv.el("div", { className: "muted", text: kv.t(superUser ? "The super administrator has every right." : "Rights") }),
            boxes,
            superUser ? null : kv.el("div", { className: "toolbar" }, [
                kv.el("button", { className: "btn primary saveBtn", text: kv.t("Save"), on: { click: function () { saveRights(user, checkedRights(boxes)); } } }),
                kv.el("button", { className: "btn passwordBtn", text: kv.t("Set password"), on: { click: function () { setPassword(user); } } }),
                kv.el("span", { className: "spacer" }),
                kv.el("button", { className: "btn danger deleteBtn", text: kv.t("Delete user"), on: { click: function () { deleteUser(user); } } })
            ])
        ]);
    }

    function render() {
        if (!state || !state.users)
            return;
        renderList();
        renderDetail();
    }

    function load() {
        return kv.api("GET", "/api/users").then(function (answer) {
            if (!state)
                return;
            state.users = answer.users || [];
            if (!selectedUser())
                state.selected = state.users.length ? state.users[0].userName : "";
            render();
        }, function (error) {
            if (state)
                kv.clear(state.main).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
        });
    }

    function saveRights(user, rights) {
        kv.api("POST", "/api/users/rights", { userName: user.userName, rights: rights }).then(function (info) {
            user.rights = info.rights;
            render();
            kv.toast(kv.t("Saved"));
        }, kv.failed);
    }

    function addUser() {
        var name = kv.el("input", { type: "text", className: "newUserName", attrs: { maxlength: 32, autocomplete: "off" } });
        var password = kv.el("input", { type: "password", className: "newPassword", attrs: { autocomplete: "new-password" } });
        var confirm = kv.el("input", { type: "password", className: "confirmPassword", attrs: { autocomplete: "new-password" } });
        var boxes = rightBoxes([1, 2, 6, 8, 10, 11], false);
        kv.dialog({
            title: kv.t("Add user"),
            okText: kv.t("Add user"),
            content: [kv.el("div", { className: "form" }, [
                kv.el("label", { text: kv.t("User name") }), name,
                kv.el("label", { text: kv.t("Password") }), password,
                kv.el("label", { text: kv.t("Confirm password") }), confirm,
                kv.el("span"), ruleHint(),
                kv.el("label", { text: kv.t("Rights") }), boxes
            ])],
            onOk: function () {
                if (!name.value.trim() || !password.value) {
                    kv.toast(kv.t("Enter a user name and a password."));
                    return false;
                }
                var problem = passwordProblem(password.value, confirm.value);
                if (problem) {
                    kv.toast(problem);
                    return false;
                }
                var body = { userName: name.value.trim(), password: password.value, rights: checkedRights(boxes) };
                return kv.api("POST", "/api/users", body).then(function () {
                    state.selected = body.userName;
                    kv.toast(kv.t("Added"));
                    return load();
                }, function (error) {
                    kv.toast(error.code === 6 ? kv.t("This user name is taken.") : kv.tf("Request failed: %1", error.message));
                    return false;
                });
            }
        });
    }

    function setPassword(user) {
        var password = kv.el("input", { type: "password", className: "newPassword", attrs: { autocomplete: "new-password" } });
        var confirm = kv.el("input", { type: "password", className: "confirmPassword", attrs: { autocomplete: "new-password" } });
        kv.dialog({
            title: kv.t("Set password"),
            okText: kv.t("Set password"),
            content: [kv.el("div", { className: "form" }, [
                kv.el("label", { text: kv.t("User name") }), kv.el("span", { text: user.userName }),
                kv.el("label", { text: kv.t("New password") }), password,
                kv.el("label", { text: kv.t("Confirm password") }), confirm,
                kv.el("span"), ruleHint()
            ])],
            onOk: function () {
                var problem = passwordProblem(password.value, confirm.value);
                if (problem) {
                    kv.toast(problem);
                    return false;
                }
                return kv.api("POST", "/api/users/password", { userName: user.userName, newPassword: password.value }).then(function () {
                    kv.toast(kv.t("Password set"));
                }, function (error) {
                    kv.failed(error);
                    return false;
                });
            }
        });
    }

    function deleteUser(user) {
        kv.dialog({
            title: kv.t("Delete user"),
            okText: kv.t("Delete"),
            content: [kv.el("p", { text: kv.tf("Delete the user %1?", user.userName) })],
            onOk: function () {
                return kv.api("POST", "/api/users/delete", { userName: user.userName }).then(function () {
                    kv.toast(kv.t("Deleted"));
                    state.selected = "";
                    return load();
                }, function (error) {
                    kv.failed(error);
                    return false;
                });
            }
        });
    }

    kv.registerView("/userManage", {
        title: "User Manage",
        mount: function (root) {
            state = { users: null, selected: "" };
            state.side = kv.el("div", { className: "panel side" });
            state.main = kv.el("div", { className: "panel main" }, kv.el("div", { className: "empty", text: kv.t("Loading...") }));
            root.appendChild(kv.el("div", { className: "split" }, [state.side, state.main]));
            kv.user().then(function (me) {
                if (!state)
                    return;
                if (me.userType !== kv.USER_TYPE_SUPER_ADMINISTRATOR) {
                    state.side.remove();
                    kv.clear(state.main).appendChild(kv.el("div", { className: "empty denied", text: kv.t("Only the super administrator can manage users.") }));
                    return;
                }
                load();
            }, function (error) {
                if (state)
                    kv.clear(state.main).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
            });
        },
        unmount: function () {
            state = null;
        }
    });
})();
