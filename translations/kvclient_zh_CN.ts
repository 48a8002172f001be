<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDlg</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Open Source Software Licenses</source>
        <translation>开源软件许可证</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The open source software licenses were not found in %1.</source>
        <translation>在 %1 中未找到开源软件许可证。</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened.</source>
        <translation>无法打开文件夹 %1。</translation>
    </message>
</context>
<context>
    <name>BottomBarUI</name>
    <message>
        <source>Memory</source>
        <translation>内存</translation>
    </message>
    <message>
        <source>Real-time alarms</source>
        <translation>实时报警</translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>Prompt later</source>
        <translation>稍后提示</translation>
    </message>
    <message>
        <source>Close prompt</source>
        <translation>关闭提示</translation>
    </message>
    <message numerus="yes">
        <source>and %n more alarms</source>
        <translation>
            <numerusform>另有 %n 条报警</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CWebComm</name>
    <message>
        <source>Audio Files (*.mp3 *.wav);;All Files (*)</source>
        <translation>音频文件 (*.mp3 *.wav);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Video Files (*.avi *.mp4 *.mkv *.mov *.ts);;All Files (*)</source>
        <translation>视频文件 (*.avi *.mp4 *.mkv *.mov *.ts);;所有文件 (*)</translation>
    </message>
</context>
<context>
    <name>CWebPageHelper</name>
    <message>
        <source>Device Configuration</source>
        <translation>设备配置</translation>
    </message>
    <message>
        <source>Device Configuration - %1</source>
        <translation>设备配置 - %1</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>8 to 16 characters, with a letter and a digit or special character.</source>
        <translation>8至16个字符，须包含字母以及数字或特殊字符。</translation>
    </message>
    <message>
        <source>Old password</source>
        <translation>旧密码</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Enter the old password.</source>
        <translation>请输入旧密码。</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>两次输入的密码不一致。</translation>
    </message>
    <message>
        <source>The old password is wrong.</source>
        <translation>旧密码错误。</translation>
    </message>
    <message>
        <source>Too many wrong passwords. Try again later.</source>
        <translation>密码错误次数过多，请稍后再试。</translation>
    </message>
    <message>
        <source>The password could not be changed.</source>
        <translation>密码修改失败。</translation>
    </message>
</context>
<context>
    <name>ClientHost</name>
    <message>
        <source>Another program is using port %1. The local service cannot be reached.</source>
        <translation>另一个程序正在使用端口 %1。无法连接本地服务。</translation>
    </message>
    <message>
        <source>The local service could not be started.</source>
        <translation>无法启动本地服务。</translation>
    </message>
    <message>
        <source>The local service stopped. It is being started again.</source>
        <translation>本地服务已停止，正在重新启动。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>The service said: %1</source>
        <translation>服务提示：%1</translation>
    </message>
    <message>
        <source>Close the program that uses port %1, or start the client with --port and a free port.</source>
        <translation>请关闭占用端口 %1 的程序，或使用 --port 和一个空闲端口启动客户端。</translation>
    </message>
</context>
<context>
    <name>ConnectionBar</name>
    <message>
        <source>Connection to the local service lost. Reconnecting...</source>
        <translation>与本地服务的连接已断开。正在重新连接...</translation>
    </message>
    <message>
        <source>Reconnected</source>
        <translation>已重新连接</translation>
    </message>
    <message>
        <source>Not available while the connection to the local service is lost.</source>
        <translation>与本地服务的连接断开期间不可用。</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
</context>
<context>
    <name>ExportModel</name>
    <message>
        <source>The export was refused</source>
        <translation>导出请求被拒绝</translation>
    </message>
    <message>
        <source>The export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>The channel does not exist</source>
        <translation>通道不存在</translation>
    </message>
    <message>
        <source>The end time must be after the start time</source>
        <translation>结束时间必须晚于开始时间</translation>
    </message>
    <message>
        <source>The save folder must be a full path</source>
        <translation>保存文件夹必须是完整路径</translation>
    </message>
    <message>
        <source>This file is already being downloaded</source>
        <translation>该文件正在下载中</translation>
    </message>
    <message>
        <source>The save folder cannot be created or written</source>
        <translation>无法创建或写入保存文件夹</translation>
    </message>
    <message>
        <source>The download was refused</source>
        <translation>下载被拒绝</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>下载中</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
</context>
<context>
    <name>HomePageLanguage</name>
    <message>
        <source>Motion detected</source>
        <translation>检测到移动</translation>
    </message>
</context>
<context>
    <name>HomePageMenuBtn</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>HomePageUI</name>
    <message>
        <source>LivePlay</source>
        <translation>实时预览</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>远程回放</translation>
    </message>
    <message>
        <source>Device Manage</source>
        <translation>设备管理</translation>
    </message>
    <message>
        <source>Alarm Configuration</source>
        <translation>报警配置</translation>
    </message>
    <message>
        <source>EMap</source>
        <translation>电子地图</translation>
    </message>
    <message>
        <source>AI Face</source>
        <translation>人脸识别</translation>
    </message>
    <message>
        <source>Event Retrieval</source>
        <translation>事件检索</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>TV Wall</source>
        <translation>电视墙</translation>
    </message>
    <message>
        <source>User Manage</source>
        <translation>用户管理</translation>
    </message>
    <message>
        <source>Record Schedule</source>
        <translation>录像计划</translation>
    </message>
    <message>
        <source>Alarm Information</source>
        <translation>报警信息</translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation>系统日志</translation>
    </message>
    <message>
        <source>Common Functions</source>
        <translation>常用功能</translation>
    </message>
    <message>
        <source>BasicSettings</source>
        <translation>基础设置</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Unknown channel</source>
        <translation>未知通道</translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation>本地回放录像磁盘已满</translation>
    </message>
    <message>
        <source>Enabling the download feature will disable the preview.Continue?</source>
        <translation>开启下载功能将关闭预览，是否继续？</translation>
    </message>
    <message>
        <source>Enabling the download feature will disable remote playback.Continue?</source>
        <translation>开启下载功能将关闭远程回放，是否继续？</translation>
    </message>
    <message>
        <source>Snapshot succeed</source>
        <translation>抓图成功</translation>
    </message>
    <message>
        <source>Record save successfully</source>
        <translation>录像保存成功</translation>
    </message>
    <message>
        <source>File save successfully</source>
        <translation>文件保存成功</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>首页</translation>
    </message>
</context>
<context>
    <name>HomeStatusStrip</name>
    <message numerus="yes">
        <source>%n channel(s) online</source>
        <translation>
            <numerusform>%n 个通道在线</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n channel(s) offline</source>
        <translation>
            <numerusform>%n 个通道离线</numerusform>
        </translation>
    </message>
    <message>
        <source>Devices online</source>
        <translation>在线设备</translation>
    </message>
    <message>
        <source>Devices offline</source>
        <translation>离线设备</translation>
    </message>
    <message>
        <source>Unacknowledged alarms</source>
        <translation>未确认报警</translation>
    </message>
    <message>
        <source>Latest events</source>
        <translation>最新事件</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>The events could not be loaded</source>
        <translation>无法加载事件</translation>
    </message>
    <message>
        <source>No events</source>
        <translation>暂无事件</translation>
    </message>
    <message>
        <source>Open Alarm Information</source>
        <translation>打开报警信息</translation>
    </message>
</context>
<context>
    <name>HostApplication</name>
    <message>
        <source>Try &quot;kvclient --help&quot;.</source>
        <translation>请尝试“kvclient --help”。</translation>
    </message>
    <message>
        <source>The client already runs with this data folder. Its window has been brought to the front.</source>
        <translation>客户端已在使用此数据文件夹运行，其窗口已置于前台。</translation>
    </message>
</context>
<context>
    <name>HostDataDir</name>
    <message>
        <source>The data folder &quot;%1&quot; cannot be created.</source>
        <translation>无法创建数据文件夹“%1”。</translation>
    </message>
</context>
<context>
    <name>HostOptions</name>
    <message>
        <source>The video management client.</source>
        <translation>视频管理客户端。</translation>
    </message>
    <message>
        <source>HTTP port of the local service (1 to 65535).</source>
        <translation>本地服务的HTTP端口（1至65535）。</translation>
    </message>
    <message>
        <source>An isolated folder for settings, saved logins, logs and web data of this run.</source>
        <translation>本次运行的设置、已保存登录、日志和网页数据所用的独立文件夹。</translation>
    </message>
    <message>
        <source>Language of this run: %1.</source>
        <translation>本次运行的语言：%1。</translation>
    </message>
    <message>
        <source>kvclient takes no arguments besides its options.</source>
        <translation>除选项外，kvclient 不接受其他参数。</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535, not &quot;%1&quot;.</source>
        <translation>端口必须是1至65535之间的数字，而不是“%1”。</translation>
    </message>
    <message>
        <source>The data folder must not be empty.</source>
        <translation>数据文件夹不能为空。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>“%1”不是文件夹。</translation>
    </message>
    <message>
        <source>Unknown language &quot;%1&quot;; the languages are: %2.</source>
        <translation>未知语言“%1”；可用语言：%2。</translation>
    </message>
    <message>
        <source>Log in again with the last stored login, as after a restart of the client.</source>
        <translation>使用上次保存的登录信息重新登录，如同客户端重启之后。</translation>
    </message>
</context>
<context>
    <name>ImageDialog</name>
    <message>
        <source>The picture could not be loaded.</source>
        <translation>无法加载图片。</translation>
    </message>
</context>
<context>
    <name>KvDownLoadListWidget</name>
    <message>
        <source>Download List</source>
        <translation>下载列表</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No downloads</source>
        <translation>暂无下载</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
</context>
<context>
    <name>KvLowerRightCornerMessageBox</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>打开文件</translation>
    </message>
</context>
<context>
    <name>KvMainFrameUI</name>
    <message>
        <source>Not restored: %1</source>
        <translation>未恢复：%1</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation>本地回放录像磁盘已满</translation>
    </message>
    <message>
        <source>Do you want to switch users?</source>
        <translation>是否切换用户？</translation>
    </message>
    <message>
        <source>A maximum of 4 windows can be separated.</source>
        <translation>最多只能分离4个窗口。</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>KvMessageBox</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
</context>
<context>
    <name>KvTipMessageBox</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>LibWebCommMgr</name>
    <message>
        <source>The service cannot be reached</source>
        <translation>无法连接服务</translation>
    </message>
</context>
<context>
    <name>LoadingDlg</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
</context>
<context>
    <name>LoadingPage</name>
    <message>
        <source>Loading...</source>
        <translation>加载中...</translation>
    </message>
</context>
<context>
    <name>LockDlg</name>
    <message>
        <source>Software locked</source>
        <translation>软件已锁定</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation>密码无效</translation>
    </message>
    <message>
        <source>Password error!</source>
        <translation>密码错误！</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation>请输入用户名。</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Authenticate Failed,Please Check the User or Password</source>
        <translation>认证失败，请检查用户名或密码</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>To protect your account security, please set security questions to retrieve your account if you forget your password</source>
        <translation>为保护您的账户安全，请设置密保问题，以便忘记密码时找回账户</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>Create Super Administrator</source>
        <translation>创建超级管理员</translation>
    </message>
    <message>
        <source>Please comfirm the password</source>
        <translation>请确认密码</translation>
    </message>
    <message>
        <source>8 to 16 characters</source>
        <translation>8 到 16 个字符</translation>
    </message>
    <message>
        <source>At least two of uppercase letters, lowercase letters, numbers, and punctuation marks are required.</source>
        <translation>至少包含大写字母、小写字母、数字和标点符号中的两种。</translation>
    </message>
    <message>
        <source>The length of the password is 8-16 digits, and only two or more combinations of numbers, lowercase letters, uppercase letters, and special characters (~!@#$%^&amp;*-_+=|;:,./?) can be used.</source>
        <translation>密码长度为 8-16 位，只能使用数字、小写字母、大写字母和特殊字符（~!@#$%^&amp;*-_+=|;:,./?）中两种或以上的组合。</translation>
    </message>
    <message>
        <source>Password is not matched!</source>
        <translation>两次输入的密码不一致！</translation>
    </message>
    <message>
        <source>Add user failed!</source>
        <translation>添加用户失败！</translation>
    </message>
    <message>
        <source>Password protection</source>
        <translation>密码保护</translation>
    </message>
    <message>
        <source>Please enter the answer</source>
        <translation>请输入答案</translation>
    </message>
    <message>
        <source>The answer cannot be empty</source>
        <translation>答案不能为空</translation>
    </message>
    <message>
        <source>Forget password</source>
        <translation>忘记密码</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>重置密码</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Verify Identification</source>
        <translation>验证身份</translation>
    </message>
    <message>
        <source>Set New Password</source>
        <translation>设置新密码</translation>
    </message>
    <message>
        <source>Reset Successful</source>
        <translation>重置成功</translation>
    </message>
    <message>
        <source>wrong answer!</source>
        <translation>答案错误！</translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>What is your favorite book?</source>
        <translation>您最喜欢的书是什么？</translation>
    </message>
    <message>
        <source>Who is your favorite star?</source>
        <translation>您最喜欢的明星是谁？</translation>
    </message>
    <message>
        <source>What is your favorite sport?</source>
        <translation>您最喜欢的运动是什么？</translation>
    </message>
    <message>
        <source>What is your favorite flower?</source>
        <translation>您最喜欢的花是什么？</translation>
    </message>
    <message>
        <source>Where is your favorite place to travel?</source>
        <translation>您最喜欢去哪里旅行？</translation>
    </message>
    <message>
        <source>What is your favorite game?</source>
        <translation>您最喜欢的游戏是什么？</translation>
    </message>
    <message>
        <source>What is your lucky number?</source>
        <translation>您的幸运数字是多少？</translation>
    </message>
    <message numerus="yes">
        <source>Too many attempts. Try again in %n seconds.</source>
        <translation>
            <numerusform>尝试次数过多，请在 %n 秒后重试。</numerusform>
        </translation>
    </message>
    <message>
        <source>Too many attempts. Try again later.</source>
        <translation>尝试次数过多，请稍后重试。</translation>
    </message>
</context>
<context>
    <name>NyLoginImplement</name>
    <message>
        <source>Network error, please try again later</source>
        <translation>网络错误，请稍后重试</translation>
    </message>
    <message>
        <source>Wrong account or password</source>
        <translation>账号或密码错误</translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation>登录失败</translation>
    </message>
</context>
<context>
    <name>NyLoginWnd</name>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账号</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation>请输入用户名。</translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation>密码无效</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>PlayPageBase</name>
    <message numerus="yes">
        <source>%n window(s)</source>
        <translation>
            <numerusform>%n 个窗口</numerusform>
        </translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Filter channels</source>
        <translation>筛选通道</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>全部折叠</translation>
    </message>
</context>
<context>
    <name>PlayVideoDialog</name>
    <message>
        <source>This file cannot be played.</source>
        <translation>无法播放此文件。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>确定要退出吗？</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>Next Tab</source>
        <translation>下一个标签页</translation>
    </message>
    <message>
        <source>Previous Tab</source>
        <translation>上一个标签页</translation>
    </message>
    <message>
        <source>Go to Tab 1 to 9 (1: home)</source>
        <translation>转到标签页 1 至 9（1：首页）</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Lock Screen</source>
        <translation>锁定屏幕</translation>
    </message>
    <message>
        <source>Find in Device Tree</source>
        <translation>在设备树中查找</translation>
    </message>
    <message>
        <source>Leave the full screen of a page</source>
        <translation>退出页面全屏</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Shift+Tab</translation>
    </message>
    <message>
        <source>Next / previous control</source>
        <translation>下一个 / 上一个控件</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>键盘快捷键</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Home Tab</source>
        <translation>首页标签</translation>
    </message>
    <message>
        <source>Tab %1</source>
        <translation>标签页 %1</translation>
    </message>
    <message>
        <source>Go to Tab</source>
        <translation>转到标签页</translation>
    </message>
</context>
<context>
    <name>TabBtnWidget</name>
    <message>
        <source>Previous tabs</source>
        <translation>上一组标签页</translation>
    </message>
    <message>
        <source>Next tabs</source>
        <translation>下一组标签页</translation>
    </message>
    <message>
        <source>All open tabs</source>
        <translation>所有打开的标签页</translation>
    </message>
</context>
<context>
    <name>TestFeedTile</name>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Double-click a channel to open it here</source>
        <translation>双击通道在此打开</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>正在重新连接...</translation>
    </message>
</context>
<context>
    <name>TitleBarUI</name>
    <message>
        <source>No permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Password changed</source>
        <translation>密码已修改</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Switch User</source>
        <translation>切换用户</translation>
    </message>
    <message>
        <source>Download Content</source>
        <translation>下载内容</translation>
    </message>
    <message>
        <source>Open Video File</source>
        <translation>打开视频文件</translation>
    </message>
    <message>
        <source>Open Picture File</source>
        <translation>打开图片文件</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restored window</source>
        <translation>还原窗口</translation>
    </message>
    <message>
        <source>Disable Auto Login</source>
        <translation>关闭自动登录</translation>
    </message>
    <message>
        <source>Enable Auto Login</source>
        <translation>开启自动登录</translation>
    </message>
    <message>
        <source>has been logged in</source>
        <translation>已登录</translation>
    </message>
    <message>
        <source>not logged in</source>
        <translation>未登录</translation>
    </message>
    <message>
        <source>Auto Login Enabled</source>
        <translation>已开启自动登录</translation>
    </message>
    <message>
        <source>Auto Login Disabled</source>
        <translation>已关闭自动登录</translation>
    </message>
    <message>
        <source>Do Not Restore Screen at Login</source>
        <translation>登录时不恢复界面</translation>
    </message>
    <message>
        <source>Restore Screen at Login</source>
        <translation>登录时恢复界面</translation>
    </message>
    <message>
        <source>Screen restore at login enabled</source>
        <translation>已开启登录时恢复界面</translation>
    </message>
    <message>
        <source>Screen restore at login disabled</source>
        <translation>已关闭登录时恢复界面</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>User menu</source>
        <translation>用户菜单</translation>
    </message>
</context>
</TS>
