// Picture file management: the same page as the video file page (videoFileManage.js,
// loaded before this file, builds both), for snapshots and other local pictures.
(function () {
    "use strict";

    if (typeof window.kvFileManagePage !== "function")
        return; // the shell then shows its placeholder for this view

    kv.registerView("/pictureFileManage", window.kvFileManagePage({
        kind: "picture", title: "Picture File Manage", otherPath: "/videoFileManage", otherLabel: "Video files",
        emptyText: "No picture files"
    }));
})();
