// Settings: the download folder (chosen in the client and handed to it), the language of
// the system and the picture format of snapshots, stored by the service.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Download folder": "下载目录",
        "Browse": "浏览",
        "Ask every time": "每次询问",
        "Language": "语言",
        "Picture format": "图片格式",
        "The folder can be chosen inside the client only.": "只能在客户端中选择目录。",
        "Clear": "清除"
    });
    kv.addTexts("de", {
        "Download folder": "Download-Ordner",
        "Browse": "Durchsuchen",
        "Ask every time": "Jedes Mal fragen",
        "Language": "Sprache",
        "Picture format": "Bildformat",
        "The folder can be chosen inside the client only.": "Der Ordner kann nur im Client gewählt werden.",
        "Clear": "Leeren"
    });

    var LANGUAGES = [["en", "English"], ["zh_CN", "简体中文"], ["de", "Deutsch"]];
    var FORMATS = ["jpg", "png", "bmp"];
    var state = null;

    function option(value, text, selected) {
        return kv.el("option", { value: value, text: text, selected: value === selected });
    }

    function applyDownloadPath(path) {
        // The client keeps the folder only while it runs; give it again on every visit.
        kv.call("SetDownloadPath", path).then(function () {}, function () {});
    }

    function browse() {
        kv.call("BrowseFilePath", state.folder.value).then(function (path) {
            if (state && typeof path === "string")
                state.folder.value = path;
        }, function () {
            kv.toast(kv.t("The folder can be chosen inside the client only."));
        });
    }

    function save() {
        var changes = {
            language: state.language.value,
            imageType: state.format.value,
            downloadPath: state.folder.value
        };
        kv.api("POST", "/api/settings", changes).then(function (settings) {
            applyDownloadPath(settings.downloadPath || "");
            kv.toast(kv.t("Saved"));
            // The client takes the language at once: its windows and every open page
            // (this one included) change to it.
            if (kv.bridge() && changes.language !== kv.lang)
                kv.host({ action: "setLanguage", language: changes.language });
        }, function (error) {
            kv.toast(error.code === 4 ? kv.t("No permission") : kv.tf("Request failed: %1", error.message));
        });
    }

    // Inside the client the choice shows the client's language, which the page is in;
    // in a browser it shows the stored one.
    function shownLanguage(settings) {
        return kv.bridge() ? kv.lang : settings.language || "en";
    }

    function build(settings) {
        var language = shownLanguage(settings);
        state.folder = kv.el("input", {
            type: "text",
            className: "downloadPath",
            readOnly: true,
            value: settings.downloadPath || "",
            placeholder: kv.t("Ask every time")
        });
        state.language = kv.el("select", { className: "language" }, LANGUAGES.map(function (l) {
            return option(l[0], l[1], language);
        }));
        if (!LANGUAGES.some(function (l) { return l[0] === language; }))
            state.language.appendChild(option(language, language, language));
        state.format = kv.el("select", { className: "imageType" }, FORMATS.map(function (f) {
            return option(f, f.toUpperCase(), settings.imageType || "jpg");
        }));
        var form = kv.el("div", { className: "form" }, [
            kv.el("label", { text: kv.t("Download folder") }),
            kv.el("div", { className: "toolbar" }, [
                state.folder,
                kv.el("button", { className: "btn browseBtn", text: kv.t("Browse"), on: { click: browse } }),
                kv.el("button", { className: "btn clearBtn", text: kv.t("Clear"), on: { click: function () { state.folder.value = ""; } } })
            ]),
            kv.el("label", { text: kv.t("Language") }),
            state.language,
            kv.el("label", { text: kv.t("Picture format") }),
            state.format,
            kv.el("span"),
            kv.el("div", null, kv.el("button", { className: "btn primary saveBtn", text: kv.t("Save"), on: { click: save } }))
        ]);
        state.folder.style.flex = "1";
        kv.clear(state.panel).appendChild(form);
    }

    kv.registerView("/systemSet", {
        title: "Setting",
        mount: function (root) {
            state = { panel: kv.el("div", { className: "panel" }, kv.el("div", { className: "empty", text: kv.t("Loading...") })) };
            root.appendChild(state.panel);
            // The bridge first: it tells whether the page runs inside the client.
            Promise.all([kv.api("GET", "/api/settings"), kv.bridgeReady()]).then(function (answers) {
                var settings = answers[0];
                if (!state)
                    return;
                build(settings);
                if (settings.downloadPath)
                    applyDownloadPath(settings.downloadPath);
            }, function (error) {
                if (state)
                    kv.clear(state.panel).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
            });
        },
        unmount: function () {
            state = null;
        },
        onDataCache: function (key, value) {
            // Another client changed the settings: show what is stored now.
            if (!state || key !== "vms.notify.system" || !state.format)
                return;
            try {
                var settings = JSON.parse(value);
                if (settings.imageType)
                    state.format.value = settings.imageType;
                if (settings.language && !kv.bridge())
                    state.language.value = settings.language;
            } catch (e) { /* not settings */ }
        }
    });
})();
