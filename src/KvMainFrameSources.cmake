# Sources of the KvMainFrame product, folder by folder. A file joins the product only when
# it is listed here.
set(KV_MAINFRAME_SOURCES)
list(APPEND KV_MAINFRAME_SOURCES
    common/KvLogging.cpp common/KvLogging.h
    common/KvMainFrameGlobal.h
    common/PasswordRules.cpp common/PasswordRules.h
    common/ScreenLock.cpp common/ScreenLock.h
)
list(APPEND KV_MAINFRAME_SOURCES
    mainframe/AboutDlg.cpp mainframe/AboutDlg.h
    mainframe/BottomBarUI.cpp mainframe/BottomBarUI.h
    mainframe/ChangePasswordDlg.cpp mainframe/ChangePasswordDlg.h
    mainframe/ConnectionBar.cpp mainframe/ConnectionBar.h
    mainframe/CpuSample.cpp mainframe/CpuSample.h
    mainframe/CustomProgressBar.cpp mainframe/CustomProgressBar.h
    mainframe/IndependentPageFrame.cpp mainframe/IndependentPageFrame.h
    mainframe/KvMainFrameUI.cpp mainframe/KvMainFrameUI.h
    mainframe/LinkShade.cpp mainframe/LinkShade.h
    mainframe/LoadingDlg.cpp mainframe/LoadingDlg.h
    mainframe/LockDlg.cpp mainframe/LockDlg.h
    mainframe/LoginUserPage.cpp mainframe/LoginUserPage.h
    mainframe/NyLoginWnd.cpp mainframe/NyLoginWnd.h
    mainframe/ServiceGate.cpp mainframe/ServiceGate.h
    mainframe/SessionRestore.cpp mainframe/SessionRestore.h
    mainframe/Shortcuts.cpp mainframe/Shortcuts.h
    mainframe/TitleBar.cpp mainframe/TitleBar.h
    mainframe/TitleBarUI.cpp mainframe/TitleBarUI.h
)
list(APPEND KV_MAINFRAME_SOURCES
    homepage/ClientRestart.cpp homepage/ClientRestart.h
    homepage/DetachedPageWindow.cpp homepage/DetachedPageWindow.h
    homepage/HomePageActions.cpp
    homepage/HomePageDownloads.cpp
    homepage/HomePageEntries.cpp homepage/HomePageEntries.h
    homepage/HomePageLanguage.cpp homepage/HomePageLanguage.h
    homepage/HomePageNavigation.cpp
    homepage/HomePageRouting.cpp
    homepage/HomePageRules.cpp homepage/HomePageRules.h
    homepage/HomePageUI.cpp homepage/HomePageUI.h
    homepage/HomePageUILayout.cpp homepage/HomePageUILayout.h
    homepage/HomePageWebHosting.cpp
    homepage/HomeStatus.cpp homepage/HomeStatus.h
    homepage/HomeStatusStrip.cpp homepage/HomeStatusStrip.h
    homepage/KvWebPage.cpp homepage/KvWebPage.h
)
list(APPEND KV_MAINFRAME_SOURCES
    login/AttemptLimit.cpp login/AttemptLimit.h
    login/LoginDlg.cpp login/LoginDlg.h
    login/LoginDlgFirstRun.cpp
    login/LoginDlgParams.cpp
    login/LoginDlgSecurity.cpp
    login/LoginDlgTexts.cpp
    login/RunLogin.cpp login/RunLogin.h
    login/SavedLogins.cpp login/SavedLogins.h
    login/SecurityQuestions.cpp login/SecurityQuestions.h
)
list(APPEND KV_MAINFRAME_SOURCES
    login/widgets/CircleWidget.cpp login/widgets/CircleWidget.h
    login/widgets/CustomListView.cpp login/widgets/CustomListView.h
    login/widgets/CustomTooltip.cpp login/widgets/CustomTooltip.h
    login/widgets/LanguageComboBox.cpp login/widgets/LanguageComboBox.h
    login/widgets/LineWidget.cpp login/widgets/LineWidget.h
)
list(APPEND KV_MAINFRAME_SOURCES
    webbridge/AllowedPaths.cpp webbridge/AllowedPaths.h
    webbridge/CWebComm.cpp webbridge/CWebComm.h
    webbridge/CWebPage.cpp webbridge/CWebPage.h
    webbridge/ClientFolders.cpp webbridge/ClientFolders.h
    webbridge/ExternalWindowPage.cpp webbridge/ExternalWindowPage.h
    webbridge/HostCommand.cpp webbridge/HostCommand.h
    webbridge/MyWebEngineView.cpp webbridge/MyWebEngineView.h
    webbridge/PageDialogs.cpp webbridge/PageDialogs.h
    webbridge/RelayText.cpp webbridge/RelayText.h
    webbridge/VmsWebWidgets.cpp webbridge/VmsWebWidgets.h
    webbridge/WebFileOps.cpp webbridge/WebFileOps.h
    webbridge/WebOrigin.cpp webbridge/WebOrigin.h
    webbridge/WebScript.cpp webbridge/WebScript.h
    webbridge/WebViewDataCenter.cpp webbridge/WebViewDataCenter.h
)
list(APPEND KV_MAINFRAME_SOURCES
    dialogs/AlarmPromptRules.cpp dialogs/AlarmPromptRules.h
    dialogs/CMessageBox.cpp dialogs/CMessageBox.h
    dialogs/ClientPageDialogs.cpp dialogs/ClientPageDialogs.h
    dialogs/EnterKeyFilter.cpp dialogs/EnterKeyFilter.h
    dialogs/ImageDialog.cpp dialogs/ImageDialog.h
    dialogs/KvTipMessageBox.cpp dialogs/KvTipMessageBox.h
    dialogs/MyPushButton.cpp dialogs/MyPushButton.h
    dialogs/PlayVideoDialog.cpp dialogs/PlayVideoDialog.h
    dialogs/RealAlarmInfoDlg.cpp dialogs/RealAlarmInfoDlg.h
    dialogs/VideoFileDlg.cpp dialogs/VideoFileDlg.h
)
