// The shell of the service's pages: one view per hash path, the CWebComm bridge when
// the page runs inside the client, and the four page functions the client calls.
(function () {
    "use strict";

    var views = {
        "/deviceGroupManage": "Device Manage",
        "/alarmConfiguration": "Alarm Configuration",
        "/eMap": "EMap",
        "/eventRetrieval": "Event Retrieval",
        "/systemSet": "Setting",
        "/log": "System Log",
        "/recordPlan": "Record Schedule",
        "/userManage": "User Manage",
        "/alarmInformation": "Alarm Information",
        "/realtimeAlarmInformation": "Real-time Alarm Information",
        "/videoFileManage": "Video File Manage",
        "/pictureFileManage": "Picture File Manage"
    };

    // Everything the client sent, in order of arrival, for tests and for the footer.
    window.kvReceived = {
        hostResponse: [],
        devStatus: [],
        dataCache: [],
        serverResponse: []
    };
    window.kvViews = views;
    window.CWebComm = null;
    window.kvBridgeReady = false;

    function show(text) {
        var el = document.getElementById("lastEvent");
        if (el)
            el.textContent = text;
    }

    function record(list, entry, summary) {
        list.push(entry);
        show(summary);
        return true;
    }

    window.emitHostResponse = function (message, sn) {
        return record(window.kvReceived.hostResponse, { message: String(message), sn: String(sn) },
            "Host response " + sn);
    };
    window.emitDevStatus = function (message) {
        return record(window.kvReceived.devStatus, { message: String(message) }, "Device status changed");
    };
    window.emitDataCacheNotify = function (key, value) {
        return record(window.kvReceived.dataCache, { key: String(key), value: String(value) },
            "Notification " + key);
    };
    window.emitServerRespone = function (sn, ack, msg) {
        return record(window.kvReceived.serverResponse, { sn: String(sn), ack: String(ack), msg: String(msg) },
            "Service answer " + sn + " (" + ack + ")");
    };

    function cookie(name) {
        var parts = document.cookie ? document.cookie.split(";") : [];
        for (var i = 0; i < parts.length; ++i) {
            var pair = parts[i].trim();
            if (pair.indexOf(name + "=") === 0)
                return decodeURIComponent(pair.substring(name.length + 1));
        }
        return "";
    }

    function currentPath() {
        var hash = window.location.hash || "";
        return hash.indexOf("#") === 0 ? hash.substring(1) : hash;
    }

    function element(tag, text) {
        var el = document.createElement(tag);
        if (text !== undefined)
            el.textContent = text;
        return el;
    }

    function render() {
        var path = currentPath();
        var title = views[path];
        var view = document.getElementById("view");
        var box = element("section");
        box.className = "placeholder";
        if (title) {
            box.id = "view-" + path.substring(1);
            box.appendChild(element("h2", title));
            box.appendChild(element("p", "This page is being prepared."));
        } else {
            box.id = "view-index";
            title = "KvClient";
            box.appendChild(element("h2", "Pages of the local service"));
            var list = element("ul");
            Object.keys(views).forEach(function (key) {
                var item = element("li");
                var link = element("a", views[key]);
                link.href = "#" + key;
                item.appendChild(link);
                list.appendChild(item);
            });
            box.appendChild(list);
        }
        view.replaceChildren(box);
        document.getElementById("viewTitle").textContent = title;
        document.title = title;
        document.documentElement.lang = cookie("language") || "en";
        window.kvCurrentView = path;
    }

    function connectBridge() {
        if (typeof qt === "undefined" || !qt.webChannelTransport || typeof QWebChannel === "undefined")
            return;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            window.CWebComm = channel.objects.CWebComm || null;
            window.kvBridgeReady = window.CWebComm !== null;
            var badge = document.getElementById("bridgeState");
            if (badge && window.kvBridgeReady) {
                badge.textContent = "connected";
                badge.className = "badge connected";
            }
        });
    }

    window.addEventListener("hashchange", render);
    window.addEventListener("DOMContentLoaded", function () {
        render();
        connectBridge();
    });
})();
