<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BatchCaptureDialog</name>
    <message>
        <source>全部开始记录</source>
        <translation>Start All Captures</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>记录文件的文件夹</source>
        <translation>Folder for the capture files</translation>
    </message>
    <message>
        <source>文件夹：</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>格式：</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>文件夹 %1 不存在。</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
</context>
<context>
    <name>BatchCommands</name>
    <message>
        <source>没有窗口在绘制信号：先在窗口的“信号”视图中勾选要绘制的信号。</source>
        <translation>No window plots a signal: first check the signals to plot in a window's Signals view.</translation>
    </message>
    <message>
        <source>文件夹中已有这些文件：
%1
要替换它们吗？</source>
        <translation>The folder already has these files:
%1
Replace them?</translation>
    </message>
    <message>
        <source>%1 没有数据库，不记录信号。</source>
        <translation>%1 has no database: its signals are not captured.</translation>
    </message>
</context>
<context>
    <name>BridgeCommands</name>
    <message>
        <source>桥接无法在 %1:%2 上监听：%3</source>
        <translation>The bridge cannot listen on %1:%2: %3</translation>
    </message>
    <message>
        <source>桥接 %1:%2，%3 个客户端</source>
        <translation>Bridge %1:%2, %3 clients</translation>
    </message>
    <message>
        <source>桥接未启动</source>
        <translation>Bridge not running</translation>
    </message>
</context>
<context>
    <name>BridgeDialog</name>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
    <message>
        <source>把打开的窗口作为 socketcand 总线提供（python-can、Kayak 等工具）</source>
        <translation>Serve the open windows as socketcand buses (python-can, Kayak and other tools)</translation>
    </message>
    <message>
        <source>注意：任何能访问这个地址的人都可以在每条打开的总线上发送帧。</source>
        <translation>Note: anyone who can reach this address can send frames on every open bus.</translation>
    </message>
    <message>
        <source>复制 python-can 代码</source>
        <translation>Copy python-can line</translation>
    </message>
    <message>
        <source>监听地址：</source>
        <translation>Listening address:</translation>
    </message>
    <message>
        <source>端口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>总线（窗口名称）：</source>
        <translation>Buses (window names):</translation>
    </message>
    <message>
        <source>“%1”不是 IPv4 地址。</source>
        <translation>&quot;%1&quot; is not an IPv4 address.</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>CAN 转以太网转换器测试工具</source>
        <translation>Test tool for CAN-to-Ethernet converters</translation>
    </message>
</context>
<context>
    <name>CBrelvoApp</name>
    <message>
        <source>项目设置文件“%1”无法读取（%2），已忽略，窗口使用默认设置。</source>
        <translation>The project settings file "%1" cannot be read (%2); it was ignored and the windows use default settings.</translation>
    </message>
    <message>
        <source>无法写入项目设置文件“%1”：%2</source>
        <translation>Cannot write the project settings file "%1": %2</translation>
    </message>
    <message>
        <source>无法打开窗口文件“%1”。
文件不存在或无法读取。</source>
        <translation>Cannot open the window file "%1".
The file does not exist or cannot be read.</translation>
    </message>
    <message>
        <source>已有名为“%1”的窗口打开，“%2”未打开。</source>
        <translation>A window named "%1" is already open; "%2" was not opened.</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>窗口文件 (*.show)</source>
        <translation>Window files (*.show)</translation>
    </message>
    <message>
        <source>“%1”是另一个已打开窗口的文件，不能用它另存。</source>
        <translation>"%1" is the file of another open window and cannot be used for Save As.</translation>
    </message>
    <message>
        <source>已有名为“%1”的窗口打开，两个窗口不能同名。</source>
        <translation>A window named "%1" is already open; two windows cannot have the same name.</translation>
    </message>
    <message>
        <source>“%1”已存在。
要替换它吗？</source>
        <translation>"%1" already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>CBrelvoDlg</name>
    <message>
        <source>按信号发送…</source>
        <translation>Send by value…</translation>
    </message>
    <message>
        <source>从窗口的信号数据库选择报文，按信号的物理值编辑并发送</source>
        <translation>Choose a message of the window's signal databases, set its signals by physical value and send it</translation>
    </message>
    <message>
        <source>测试…</source>
        <translation>Test…</translation>
    </message>
    <message>
        <source>发送编号帧，检查丢失、乱序、损坏和延迟，并给出结论</source>
        <translation>Sends numbered frames, checks loss, order, damage and latency, and gives a verdict</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Clear List</translation>
    </message>
    <message>
        <source>清空发送数据</source>
        <translation>Clear Data</translation>
    </message>
    <message>
        <source>手工发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>自动发送</source>
        <translation>Auto Send</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>帧ID自动增加</source>
        <translation>Increment frame ID</translation>
    </message>
    <message>
        <source>十六进制发送</source>
        <translation>Send as hex</translation>
    </message>
    <message>
        <source>保存接收数据</source>
        <translation>Save received data</translation>
    </message>
    <message>
        <source>帧类型：</source>
        <translation>Frame type:</translation>
    </message>
    <message>
        <source>帧格式：</source>
        <translation>Frame format:</translation>
    </message>
    <message>
        <source>周   期：</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>帧ID：</source>
        <translation>Frame ID:</translation>
    </message>
    <message>
        <source>发送数据：</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>周期请输入一个介于 0 和 100000 之间的整数。</source>
        <translation>Enter a period between 0 and 100000.</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>数据库…</source>
        <translation>Databases…</translation>
    </message>
    <message>
        <source>找不到 %1</source>
        <translation>%1 not found</translation>
    </message>
    <message>
        <source>无法读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>数据库：%1</source>
        <translation>Databases: %1</translation>
    </message>
    <message>
        <source>%1 已重新载入</source>
        <translation>%1 reloaded</translation>
    </message>
</context>
<context>
    <name>CBrelvoDoc</name>
    <message>
        <source>窗口已不存在</source>
        <translation>The window no longer exists</translation>
    </message>
</context>
<context>
    <name>CBrelvoView</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
</context>
<context>
    <name>CChildFrame</name>
    <message>
        <source>是否保存对“%1”的更改？</source>
        <translation>Save changes to "%1"?</translation>
    </message>
    <message>
        <source>无法保存文件“%1”：
%2</source>
        <translation>Cannot save the file "%1":
%2</translation>
    </message>
    <message>
        <source>连接事件：
</source>
        <translation>Link events:
</translation>
    </message>
</context>
<context>
    <name>CCommuSet</name>
    <message>
        <source>通讯参数设置</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>自动重连</source>
        <translation>Reconnect automatically</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>工作模式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>本地端口：</source>
        <translation>Local port:</translation>
    </message>
    <message>
        <source> 远端IP：</source>
        <translation>Remote IP:</translation>
    </message>
    <message>
        <source>远端端口：</source>
        <translation>Remote port:</translation>
    </message>
    <message>
        <source>请输入一个介于 0 和 65535 之间的整数。</source>
        <translation>Enter a whole number between 0 and 65535.</translation>
    </message>
</context>
<context>
    <name>CConnection</name>
    <message>
        <source>等待客户端连接...</source>
        <translation>Waiting for a client...</translation>
    </message>
    <message>
        <source>启动服务器失败</source>
        <translation>Server failed to start</translation>
    </message>
    <message>
        <source>正在创建客户端</source>
        <translation>Creating client</translation>
    </message>
    <message>
        <source>创建客户端失败</source>
        <translation>Client could not be created</translation>
    </message>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to server...</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>UDP已启动</source>
        <translation>UDP started</translation>
    </message>
    <message>
        <source>创建UDP连接失败</source>
        <translation>UDP could not be started</translation>
    </message>
    <message>
        <source>自动发送</source>
        <translation>Auto Send</translation>
    </message>
    <message>
        <source>连接关闭</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>停止自动发送</source>
        <translation>Stop Auto Send</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>发送缓冲区已满，帧未发送</source>
        <translation>Send buffer full, frame not sent</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>客户端已断开</source>
        <translation>Client disconnected</translation>
    </message>
    <message>
        <source>桥接客户端读得太慢，已断开</source>
        <translation>Bridge client read too slowly and was disconnected</translation>
    </message>
</context>
<context>
    <name>CCreateNewFile</name>
    <message>
        <source>新建文件</source>
        <translation>New File</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>文件名不能为空，请重新命名!</source>
        <translation>The file name cannot be empty. Please choose another name.</translation>
    </message>
    <message>
        <source>文件名不能包含“%1”，请重新命名!</source>
        <translation>The file name cannot contain "%1". Please choose another name.</translation>
    </message>
    <message>
        <source>文件名不能包含空字符，请重新命名!</source>
        <translation>The file name cannot contain a null character. Please choose another name.</translation>
    </message>
    <message>
        <source>文件名不能是“.”或“..”，请重新命名!</source>
        <translation>The file name cannot be "." or "..". Please choose another name.</translation>
    </message>
    <message>
        <source>文件名在项目中已存在，请重新命名!</source>
        <translation>The project already has a file of this name. Please choose another name.</translation>
    </message>
</context>
<context>
    <name>CDefaultParamDlg</name>
    <message>
        <source>默认参数设置</source>
        <translation>Default Settings</translation>
    </message>
    <message>
        <source>自增</source>
        <translation>Increment</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>帧ID自动增加</source>
        <translation>Increment frame ID</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>保存接收数据</source>
        <translation>Save received data</translation>
    </message>
    <message>
        <source>十六进制发送</source>
        <translation>Send as hex</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>通讯参数</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>工作模式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>本地端口：</source>
        <translation>Local port:</translation>
    </message>
    <message>
        <source>远端地址：</source>
        <translation>Remote IP:</translation>
    </message>
    <message>
        <source>远端端口：</source>
        <translation>Remote port:</translation>
    </message>
    <message>
        <source>数据帧设置</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>帧类型：</source>
        <translation>Frame type:</translation>
    </message>
    <message>
        <source>帧ID：</source>
        <translation>Frame ID:</translation>
    </message>
    <message>
        <source>帧格式：</source>
        <translation>Frame format:</translation>
    </message>
    <message>
        <source>周期：</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>发送数据：</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>本地端口必须是 0 到 65535 之间的整数。</source>
        <translation>The local port must be a whole number from 0 to 65535.</translation>
    </message>
    <message>
        <source>本地端口自增步长必须是整数。</source>
        <translation>The local port increment must be a whole number.</translation>
    </message>
    <message>
        <source>远端端口必须是 0 到 65535 之间的整数。</source>
        <translation>The remote port must be a whole number from 0 to 65535.</translation>
    </message>
    <message>
        <source>远端端口自增步长必须是整数。</source>
        <translation>The remote port increment must be a whole number.</translation>
    </message>
    <message>
        <source>周期必须是 0 到 2147483647 之间的整数。</source>
        <translation>The period must be a whole number from 0 to 2147483647.</translation>
    </message>
</context>
<context>
    <name>CFastSet</name>
    <message>
        <source>快速设置</source>
        <translation>Quick Settings</translation>
    </message>
    <message>
        <source>发送周期：</source>
        <translation>Send period:</translation>
    </message>
    <message>
        <source>请输入一个介于 %1 和 %2 之间的整数。</source>
        <translation>Enter a whole number between %1 and %2.</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>多窗口曲线…</source>
        <translation>Plot Several Windows…</translation>
    </message>
    <message>
        <source>在一个窗口中绘制各打开窗口勾选的信号</source>
        <translation>Plot the signals checked in every open window in one window</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>打开所有</source>
        <translation>Open All</translation>
    </message>
    <message>
        <source>&amp;打开所有</source>
        <translation>&amp;Open All</translation>
    </message>
    <message>
        <source>&amp;关闭</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>关闭&amp;窗口</source>
        <translation>&amp;Close Window</translation>
    </message>
    <message>
        <source>&amp;退出</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source>退&amp;出</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;设置</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>&amp;默认设置</source>
        <translation>&amp;Default Settings</translation>
    </message>
    <message>
        <source>&amp;新建项目</source>
        <translation>&amp;New Project</translation>
    </message>
    <message>
        <source>新建项目</source>
        <translation>New Project</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>&amp;打开项目</source>
        <translation>&amp;Open Project</translation>
    </message>
    <message>
        <source>打开项目</source>
        <translation>Open Project</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>新建&amp;窗口</source>
        <translation>New &amp;Window</translation>
    </message>
    <message>
        <source>新建窗口</source>
        <translation>New Window</translation>
    </message>
    <message>
        <source>删除&amp;窗口</source>
        <translation>&amp;Delete Window</translation>
    </message>
    <message>
        <source>删除窗口</source>
        <translation>Delete Window</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>打开所有窗口</source>
        <translation>Open All Windows</translation>
    </message>
    <message>
        <source>&amp;关闭所有</source>
        <translation>C&amp;lose All</translation>
    </message>
    <message>
        <source>关闭所有窗口</source>
        <translation>Close All Windows</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;启动所有</source>
        <translation>&amp;Start All</translation>
    </message>
    <message>
        <source>启动所有连接</source>
        <translation>Start All Connections</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>&amp;停止所有</source>
        <translation>S&amp;top All</translation>
    </message>
    <message>
        <source>停止所有连接</source>
        <translation>Stop All Connections</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始&amp;发送</source>
        <translation>Start &amp;Sending</translation>
    </message>
    <message>
        <source>所有窗口开始发送</source>
        <translation>All Windows Start Sending</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>停止&amp;发送</source>
        <translation>Stop Sen&amp;ding</translation>
    </message>
    <message>
        <source>所有窗口停止发送</source>
        <translation>All Windows Stop Sending</translation>
    </message>
    <message>
        <source>&amp;计数清零</source>
        <translation>&amp;Clear Counters</translation>
    </message>
    <message>
        <source>所有窗口计数清零</source>
        <translation>Clear the Counters of All Windows</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>&amp;快速设置</source>
        <translation>&amp;Quick Settings</translation>
    </message>
    <message>
        <source>快速设置</source>
        <translation>Quick Settings</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>&amp;关于 Brelvo...</source>
        <translation>&amp;About Brelvo...</translation>
    </message>
    <message>
        <source>关于Brelvo</source>
        <translation>About Brelvo</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭活动窗口</source>
        <translation>Close the Active Window</translation>
    </message>
    <message>
        <source>&amp;保存</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>保存活动窗口的参数</source>
        <translation>Save the Settings of the Active Window</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另&amp;存为...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>用新名称保存活动窗口的参数</source>
        <translation>Save the Settings of the Active Window Under a New Name</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存窗口</source>
        <translation>Quit the Application; Asks to Save the Windows</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>&amp;状态栏</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>显示或隐藏状态栏</source>
        <translation>Show or Hide the Status Bar</translation>
    </message>
    <message>
        <source>切换状态栏</source>
        <translation>Toggle Status Bar</translation>
    </message>
    <message>
        <source>&amp;新窗口</source>
        <translation>&amp;New Window</translation>
    </message>
    <message>
        <source>为活动窗口打开另一个窗口</source>
        <translation>Open Another Window for the Active Window</translation>
    </message>
    <message>
        <source>管理当前打开的窗口</source>
        <translation>Manage the Open Windows</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Window List</translation>
    </message>
    <message>
        <source>显示、隐藏或排列工具栏按钮</source>
        <translation>Show, Hide or Arrange the Toolbar Buttons</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Customize Buttons</translation>
    </message>
    <message>
        <source>&amp;撤消</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>下一窗格</source>
        <translation>Next Pane</translation>
    </message>
    <message>
        <source>上一窗格</source>
        <translation>Previous Pane</translation>
    </message>
    <message>
        <source>&amp;视图</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;工具栏</source>
        <translation>&amp;Toolbars</translation>
    </message>
    <message>
        <source>&amp;文件</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;系统</source>
        <translation>&amp;System</translation>
    </message>
    <message>
        <source>&amp;帮助</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;窗口</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>&amp;操作</source>
        <translation>&amp;Operate</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>Read-only</translation>
    </message>
    <message>
        <source>另一个 Brelvo 正在使用这个项目，本程序不保存它的文件</source>
        <translation>Another Brelvo is using this project; this one does not save its files</translation>
    </message>
    <message>
        <source>全部启动列表</source>
        <translation>Start All Lists</translation>
    </message>
    <message>
        <source>所有窗口启动发送列表</source>
        <translation>Start the Send Lists of All Windows</translation>
    </message>
    <message>
        <source>启动列表</source>
        <translation>Start List</translation>
    </message>
    <message>
        <source>全部停止列表</source>
        <translation>Stop All Lists</translation>
    </message>
    <message>
        <source>所有窗口停止发送列表</source>
        <translation>Stop the Send Lists of All Windows</translation>
    </message>
    <message>
        <source>停止列表</source>
        <translation>Stop List</translation>
    </message>
    <message>
        <source>全部开始记录</source>
        <translation>Start All Captures</translation>
    </message>
    <message>
        <source>所有窗口开始记录到文件</source>
        <translation>All Windows Start Capturing to Files</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>全部停止记录</source>
        <translation>Stop All Captures</translation>
    </message>
    <message>
        <source>所有窗口停止记录</source>
        <translation>All Windows Stop Capturing</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop Capture</translation>
    </message>
    <message>
        <source>桥接...</source>
        <translation>Bridge...</translation>
    </message>
    <message>
        <source>把每个打开的窗口作为 socketcand 总线提供给其他 CAN 工具</source>
        <translation>Serve every open window as a socketcand bus to other CAN tools</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
</context>
<context>
    <name>CMySocket</name>
    <message>
        <source>对方已关闭连接</source>
        <translation>The peer closed the connection</translation>
    </message>
</context>
<context>
    <name>COutputBar</name>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
</context>
<context>
    <name>CProjectCreateWnd</name>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>新建项目</source>
        <translation>New Project</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>工程位置不能为空</source>
        <translation>The project location cannot be empty</translation>
    </message>
    <message>
        <source>工程名称不能为空</source>
        <translation>The project name cannot be empty</translation>
    </message>
    <message>
        <source>工程名称不能包含“%1”</source>
        <translation>The project name cannot contain "%1"</translation>
    </message>
    <message>
        <source>该工程已存在</source>
        <translation>This project already exists</translation>
    </message>
    <message>
        <source>文件浏览对话框</source>
        <translation>Choose a Folder</translation>
    </message>
</context>
<context>
    <name>CSmartTreeCtrl</name>
    <message>
        <source>请选择要删除的文件！</source>
        <translation>Select the file to delete.</translation>
    </message>
</context>
<context>
    <name>CToolBarCustomizeDlg</name>
    <message>
        <source>自定义工具栏</source>
        <translation>Customize Toolbar</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>勾选要显示的按钮，用“上移”“下移”或拖动排列它们：</source>
        <translation>Check the buttons to show; arrange them with "Move Up", "Move Down" or by dragging:</translation>
    </message>
</context>
<context>
    <name>CWorkSpaceBar</name>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
</context>
<context>
    <name>CaptureControls</name>
    <message>
        <source>开始记录</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>把发送和接收的每一帧记录到 candump、ASC、pcap 或 CSV 文件</source>
        <translation>Record every sent and received frame to a candump, ASC, pcap or CSV file</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>把列表中现有的帧导出到文件</source>
        <translation>Export the frames now in the list to a file</translation>
    </message>
    <message>
        <source>回放…</source>
        <translation>Replay…</translation>
    </message>
    <message>
        <source>把 candump 日志或 ASC 文件中的帧按原来的间隔发送出去</source>
        <translation>Send the frames of a candump log or ASC file with their original spacing</translation>
    </message>
    <message>
        <source>不分割</source>
        <translation>No split</translation>
    </message>
    <message>
        <source>记录文件达到这个大小时换一个新文件（0：不分割）</source>
        <translation>Start a new file when the capture file reaches this size (0: no split)</translation>
    </message>
    <message>
        <source>分割大小：</source>
        <translation>Split at:</translation>
    </message>
    <message>
        <source>无法开始记录：%1</source>
        <translation>Cannot start capturing: %1</translation>
    </message>
    <message>
        <source>记录已结束：%1，共 %2 帧</source>
        <translation>Capture ended: %1, %2 frames</translation>
    </message>
    <message>
        <source>，%1 个文件</source>
        <translation>, %1 files</translation>
    </message>
    <message>
        <source>，丢弃 %1 帧</source>
        <translation>, %1 frames dropped</translation>
    </message>
    <message>
        <source>，%1 帧未写入：标识符超出此格式的范围（标准帧 7FF，扩展帧 1FFFFFFF）</source>
        <translation>, %1 frames not written: identifier beyond what this format holds (standard 7FF, extended 1FFFFFFF)</translation>
    </message>
    <message>
        <source>记录已停止：%1</source>
        <translation>Capture stopped: %1</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop Capture</translation>
    </message>
    <message>
        <source>记录中：%1，已写 %2 帧</source>
        <translation>Capturing: %1, %2 frames written</translation>
    </message>
    <message>
        <source>%1 已存在。
要替换它吗？</source>
        <translation>%1 already exists.
Replace it?</translation>
    </message>
    <message>
        <source>导出列表</source>
        <translation>Export List</translation>
    </message>
    <message>
        <source>已导出 %1 帧：%2</source>
        <translation>Exported %1 frames: %2</translation>
    </message>
    <message>
        <source>已导出 %1 帧的 %2 个信号值：%3</source>
        <translation>Exported %2 signal values of %1 frames: %3</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>测试和操作 CAN 转以太网转换器：每个连接窗口是一条 TCP 服务器、TCP 客户端或 UDP 链路。</source>
        <translation>Tests and operates CAN-to-Ethernet converters: each connection window is one TCP server, TCP client or UDP link.</translation>
    </message>
    <message>
        <source>显示本帮助并退出。</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>显示版本并退出。</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>界面语言：zh（中文）或 en（英文）。</source>
        <translation>Interface language: zh (Chinese) or en (English).</translation>
    </message>
    <message>
        <source>打开这个项目，而不是上次打开的项目。</source>
        <translation>Open this project instead of the last one.</translation>
    </message>
    <message>
        <source>--lang 只能是 zh 或 en，而不是“%1”</source>
        <translation>--lang must be zh or en, not "%1"</translation>
    </message>
    <message>
        <source>只能打开一个项目，多余的参数：“%1”</source>
        <translation>Only one project can be opened; extra argument: "%1"</translation>
    </message>
    <message>
        <source>“%1”不是项目文件（*.bp）</source>
        <translation>"%1" is not a project file (*.bp)</translation>
    </message>
    <message>
        <source>无法读取项目文件“%1”</source>
        <translation>Cannot read the project file "%1"</translation>
    </message>
    <message>
        <source>“%1”不是可读的 Brelvo 项目文件</source>
        <translation>"%1" is not a readable Brelvo project file</translation>
    </message>
    <message>
        <source>找不到图形显示（DISPLAY 或 WAYLAND_DISPLAY），无法打开窗口；不用屏幕运行请用 brelvo-run</source>
        <translation>no display found (DISPLAY or WAYLAND_DISPLAY), so no window can open; to run without a screen use brelvo-run</translation>
    </message>
</context>
<context>
    <name>DatabasesDialog</name>
    <message>
        <source>数据库 - %1</source>
        <translation>Databases - %1</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>文字编码</source>
        <translation>Text encoding</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Problems</translation>
    </message>
    <message>
        <source>选中一个文件，这里列出无法读取的行</source>
        <translation>Select a file to list the lines that could not be read</translation>
    </message>
    <message>
        <source>添加…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>重新载入</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>再读一次选中的文件（文件在磁盘上改变时也会自动重新载入）</source>
        <translation>Read the selected file again (a file that changes on disk is also reloaded by itself)</translation>
    </message>
    <message>
        <source>按顺序查找：第一个认识帧的数据库解码它。</source>
        <translation>Looked up in this order: the first database that knows a frame decodes it.</translation>
    </message>
    <message>
        <source>问题：</source>
        <translation>Problems:</translation>
    </message>
    <message>
        <source>自动 (UTF-8/Windows-1252)</source>
        <translation>Automatic (UTF-8/Windows-1252)</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Cannot be read</translation>
    </message>
    <message>
        <source>%1 个报文，%2 个信号</source>
        <translation>%1 messages, %2 signals</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1 行</source>
        <translation>%1 lines</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>Cannot be read: %1</translation>
    </message>
    <message>
        <source>…… 共 %1 行有问题，只列出前 %2 行</source>
        <translation>… %1 lines have problems; only the first %2 are listed</translation>
    </message>
    <message>
        <source>每一行都已读取。</source>
        <translation>Every line was read.</translation>
    </message>
    <message>
        <source>添加数据库</source>
        <translation>Add Database</translation>
    </message>
    <message>
        <source>DBC 数据库 (*.dbc);;所有文件 (*)</source>
        <translation>DBC databases (*.dbc);;All files (*)</translation>
    </message>
    <message>
        <source>“%1”已在列表中。</source>
        <translation>"%1" is already in the list.</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
</context>
<context>
    <name>DocumentFile</name>
    <message>
        <source>文件名为空</source>
        <translation>the file name is empty</translation>
    </message>
</context>
<context>
    <name>FrameDetails</name>
    <message>
        <source>序号 %1 · %2 · %3 · %4</source>
        <translation>No. %1 · %2 · %3 · %4</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Tx</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Rx</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>记录 13 字节：%1</source>
        <translation>13-byte record: %1</translation>
    </message>
    <message>
        <source>字节0：%1 = 扩展 %2，远程 %3，长度 %4</source>
        <translation>Byte 0: %1 = extended %2, remote %3, length %4</translation>
    </message>
    <message>
        <source>帧ID：%1（十进制 %2）</source>
        <translation>Frame ID: %1 (decimal %2)</translation>
    </message>
    <message>
        <source>数据：无（远程帧请求 %1 字节）</source>
        <translation>Data: none (remote frame requesting %1 bytes)</translation>
    </message>
    <message>
        <source>数据：%1    字符：%2</source>
        <translation>Data: %1    Characters: %2</translation>
    </message>
</context>
<context>
    <name>FrameFilter</name>
    <message>
        <source>第%1个字符“%2”不是十六进制数字</source>
        <translation>character %1 "%2" is not a hex digit</translation>
    </message>
    <message>
        <source>“%1”后缺少数字</source>
        <translation>a number is missing after "%1"</translation>
    </message>
    <message>
        <source>“%1”超过8位十六进制数字</source>
        <translation>"%1" has more than 8 hex digits</translation>
    </message>
    <message>
        <source>“-”前缺少范围的起点</source>
        <translation>the start of the range is missing before "-"</translation>
    </message>
    <message>
        <source>“/”前缺少帧ID</source>
        <translation>the frame ID is missing before "/"</translation>
    </message>
    <message>
        <source>“%1-”缺少范围的终点</source>
        <translation>"%1-" lacks the end of the range</translation>
    </message>
    <message>
        <source>“%1/”缺少掩码</source>
        <translation>"%1/" lacks the mask</translation>
    </message>
    <message>
        <source>范围“%1-%2”的起点大于终点</source>
        <translation>the range "%1-%2" starts after its end</translation>
    </message>
    <message>
        <source>“%1%2%3”后多了“%4”</source>
        <translation>extra "%4" after "%1%2%3"</translation>
    </message>
    <message>
        <source>“%1”的位数为奇数：每个字节写两位</source>
        <translation>"%1" has an odd number of digits: write two per byte</translation>
    </message>
    <message>
        <source>数据最多8个字节</source>
        <translation>at most 8 data bytes</translation>
    </message>
</context>
<context>
    <name>FrameFilterBar</name>
    <message>
        <source>只显示这些帧ID的帧：单个ID、范围“100-1FF”或“值/掩码”，用逗号或空格分开</source>
        <translation>Show only frames with these frame IDs: single IDs, ranges "100-1FF" or "value/mask", separated by commas or spaces</translation>
    </message>
    <message>
        <source>只显示数据中含这些字节（连续、按顺序）的帧</source>
        <translation>Show only frames whose data contains these bytes (together, in this order)</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Tx</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Rx</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>如 100-1FF, 18FF0000/FFFF0000</source>
        <translation>e.g. 100-1FF, 18FF0000/FFFF0000</translation>
    </message>
    <message>
        <source>如 11 22</source>
        <translation>e.g. 11 22</translation>
    </message>
    <message>
        <source>筛选  方向：</source>
        <translation>Filter  Direction:</translation>
    </message>
    <message>
        <source>帧类型：</source>
        <translation>Frame type:</translation>
    </message>
    <message>
        <source>帧ID：</source>
        <translation>Frame ID:</translation>
    </message>
    <message>
        <source>数据含：</source>
        <translation>Data has:</translation>
    </message>
    <message>
        <source>数据：</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>只显示这些报文的帧：报文名，或“报文.信号”加条件（&lt;、&lt;=、&gt;、&gt;=、==、!= 数值），用逗号或空格分开</source>
        <translation>Show only frames of these messages: message names, or "Message.Signal" with a condition (&lt;, &lt;=, &gt;, &gt;=, == or != a number), separated by commas or spaces</translation>
    </message>
    <message>
        <source>如 EngineData.Speed&gt;3000</source>
        <translation>e.g. EngineData.Speed&gt;3000</translation>
    </message>
    <message>
        <source>报文：</source>
        <translation>Message:</translation>
    </message>
</context>
<context>
    <name>FrameFindBar</name>
    <message>
        <source>帧ID</source>
        <translation>Frame ID</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>数据字节，如 11 22</source>
        <translation>data bytes, e.g. 11 22</translation>
    </message>
    <message>
        <source>帧ID，如 18FF0102 或 100-1FF</source>
        <translation>frame ID, e.g. 18FF0102 or 100-1FF</translation>
    </message>
    <message>
        <source>请输入要查找的内容</source>
        <translation>Enter what to find</translation>
    </message>
    <message>
        <source>未找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation>Row %1</translation>
    </message>
</context>
<context>
    <name>FrameListModel</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Dir</translation>
    </message>
    <message>
        <source>帧类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>帧格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>帧ID</source>
        <translation>Frame ID</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Len</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>帧的时刻（时:分:秒.毫秒）。</source>
        <translation>Time of day of the frame (h:m:s.ms). </translation>
    </message>
    <message>
        <source>自链路启动起的秒数（精确到微秒）。</source>
        <translation>Seconds since the link started (to the microsecond). </translation>
    </message>
    <message>
        <source>与同一方向、同一帧ID的上一帧相隔的秒数；该帧ID的第一帧为空。</source>
        <translation>Seconds since the previous frame of the same direction and frame ID; empty for the first frame of an ID.</translation>
    </message>
    <message>
        <source>接收帧的时间是内核收到它的时刻：UDP为该数据报到达的时刻，TCP为该次读取中最新字节到达的时刻（同一次读取的帧时间相同）；内核未给出时间时为读取套接字的时刻（“诊断”页计数）。发送帧的时间是开始写出的时刻。右键单击表头可切换显示方式。</source>
        <translation>A received frame is timed when the kernel received it: on UDP when its datagram arrived, on TCP when the newest bytes of that read arrived (frames of one read share a time); where the kernel gives no time, when the socket was read (counted on the Diagnostics page). A sent frame is timed when its write began. Right-click the header to switch the display.</translation>
    </message>
    <message>
        <source>报文</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>帧在本窗口数据库中的报文名；J1939报文附源地址。右键单击表头可隐藏此列。</source>
        <translation>The frame's message in this window's databases; J1939 messages with their source address. Right-click the header to hide this column.</translation>
    </message>
</context>
<context>
    <name>FrameListPanel</name>
    <message>
        <source>选中列表中的一行，这里显示它的13字节记录和各个字段。</source>
        <translation>Select a row of the list to see its 13-byte record and its fields here.</translation>
    </message>
    <message>
        <source>暂停显示</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>列表停止滚动；帧照常接收、计数、记录</source>
        <translation>The list stops scrolling; frames are still received, counted and logged</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow newest</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>按帧ID或数据查找 (Ctrl+F)</source>
        <translation>Find by frame ID or data (Ctrl+F)</translation>
    </message>
    <message>
        <source>帧详情</source>
        <translation>Frame Details</translation>
    </message>
    <message>
        <source>连接事件</source>
        <translation>Link Events</translation>
    </message>
    <message>
        <source>等待客户端连接...</source>
        <translation>Waiting for a client...</translation>
    </message>
    <message>
        <source>继续显示</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>选中的帧已移出列表：列表只保留最新的10000帧。</source>
        <translation>The selected frame has left the list: it keeps only the newest 10,000 frames.</translation>
    </message>
</context>
<context>
    <name>FrameSignalsView</name>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>值描述</source>
        <translation>Value text</translation>
    </message>
    <message>
        <source>原始值</source>
        <translation>Raw value</translation>
    </message>
    <message>
        <source>报文 %1：远程帧，没有信号</source>
        <translation>Message %1: remote frame, no signals</translation>
    </message>
    <message>
        <source>报文 %1：数据太短，没有完整的信号</source>
        <translation>Message %1: data too short for any whole signal</translation>
    </message>
    <message>
        <source>报文 %1：%2 个信号</source>
        <translation>Message %1: %2 signals</translation>
    </message>
    <message>
        <source>超出范围 [%1, %2]</source>
        <translation>Out of range [%1, %2]</translation>
    </message>
</context>
<context>
    <name>FrameText</name>
    <message>
        <source>发送</source>
        <translation>Tx</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Rx</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
</context>
<context>
    <name>FramingDiagnosticsPanel</name>
    <message>
        <source>接收字节数</source>
        <translation>Bytes received</translation>
    </message>
    <message>
        <source>从套接字读到的全部字节</source>
        <translation>All bytes read from the socket</translation>
    </message>
    <message>
        <source>读取次数</source>
        <translation>Reads</translation>
    </message>
    <message>
        <source>TCP的读取次数，或收到的UDP数据报个数</source>
        <translation>TCP reads, or UDP datagrams received</translation>
    </message>
    <message>
        <source>关闭时不完整的记录</source>
        <translation>Partial records at close</translation>
    </message>
    <message>
        <source>TCP连接关闭时只收到一部分的13字节记录，已丢弃</source>
        <translation>13-byte records only partly received when a TCP connection closed; dropped</translation>
    </message>
    <message>
        <source>不完整记录的字节</source>
        <translation>Bytes of partial records</translation>
    </message>
    <message>
        <source>这些不完整记录已收到的字节数</source>
        <translation>Bytes received of those partial records</translation>
    </message>
    <message>
        <source>丢弃的UDP数据报</source>
        <translation>UDP datagrams dropped</translation>
    </message>
    <message>
        <source>长度不是13的倍数的UDP数据报，整个丢弃</source>
        <translation>UDP datagrams whose length is not a multiple of 13, dropped whole</translation>
    </message>
    <message>
        <source>保留位非零</source>
        <translation>Reserved bits set</translation>
    </message>
    <message>
        <source>字节0的保留位(位5-4)被置1的记录</source>
        <translation>Records with reserved bit 5 or 4 of byte 0 set</translation>
    </message>
    <message>
        <source>长度大于8</source>
        <translation>Length above 8</translation>
    </message>
    <message>
        <source>长度字段为9到15的记录</source>
        <translation>Records whose length field is 9 to 15</translation>
    </message>
    <message>
        <source>填充字节非零</source>
        <translation>Non-zero padding</translation>
    </message>
    <message>
        <source>数据长度之后的字节不为0的记录</source>
        <translation>Records with a non-zero byte past the data length</translation>
    </message>
    <message>
        <source>标准帧ID大于7FF</source>
        <translation>Standard ID above 7FF</translation>
    </message>
    <message>
        <source>标准帧的帧ID超出11位的记录</source>
        <translation>Standard frames whose ID does not fit in 11 bits</translation>
    </message>
    <message>
        <source>扩展帧ID大于1FFFFFFF</source>
        <translation>Extended ID above 1FFFFFFF</translation>
    </message>
    <message>
        <source>扩展帧的帧ID超出29位的记录（照原样显示，有的转换器会屏蔽高3位）</source>
        <translation>Extended frames whose ID does not fit in 29 bits (shown as received; some converters mask the top 3 bits)</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>把本窗口的诊断计数全部清零</source>
        <translation>Set all diagnostic counters of this window to zero</translation>
    </message>
    <message>
        <source>每次读取完成的记录数（表中为读取次数）</source>
        <translation>Records completed per read (the table counts reads)</translation>
    </message>
    <message>
        <source>无内核时间的读取</source>
        <translation>Reads without kernel time</translation>
    </message>
    <message>
        <source>内核没有给出接收时间的读取次数（TCP读取或UDP数据报），其中的帧以读取时刻为时间</source>
        <translation>Reads (TCP reads or UDP datagrams) the kernel gave no receive time for; their frames have the time of the read</translation>
    </message>
</context>
<context>
    <name>IdStatisticsModel</name>
    <message>
        <source>方向</source>
        <translation>Dir</translation>
    </message>
    <message>
        <source>帧类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>帧格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>帧ID</source>
        <translation>Frame ID</translation>
    </message>
    <message>
        <source>帧数</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>速率(帧/秒)</source>
        <translation>Rate (fr/s)</translation>
    </message>
    <message>
        <source>最小周期(ms)</source>
        <translation>Min period (ms)</translation>
    </message>
    <message>
        <source>平均周期(ms)</source>
        <translation>Avg period (ms)</translation>
    </message>
    <message>
        <source>最大周期(ms)</source>
        <translation>Max period (ms)</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Len</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Last Data</translation>
    </message>
    <message>
        <source>最后时间</source>
        <translation>Last time</translation>
    </message>
    <message>
        <source>最近一秒内每秒的帧数</source>
        <translation>Frames per second over the last second</translation>
    </message>
    <message>
        <source>同一方向、同一帧ID相邻两帧的时间间隔</source>
        <translation>Time between two consecutive frames of the same direction and frame ID</translation>
    </message>
    <message>
        <source>最后一帧的数据；与上一帧相比变化的字节高亮约一秒</source>
        <translation>Data of the last frame; bytes that changed from the frame before are highlighted for about a second</translation>
    </message>
    <message>
        <source>最后一帧自链路启动起的秒数</source>
        <translation>Seconds from the start of the link to the last frame</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Tx</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Rx</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>报文</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>LinkEventListModel</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>事件</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>原因 / 详情</source>
        <translation>Reason / Details</translation>
    </message>
</context>
<context>
    <name>LinkTestDialog</name>
    <message>
        <source>测试 - %1</source>
        <translation>Test - %1</translation>
    </message>
    <message>
        <source>回环（对端或转换器回送每一帧）</source>
        <translation>Echo (the peer or converter returns every frame)</translation>
    </message>
    <message>
        <source>成对（本窗口发送，另一窗口接收）</source>
        <translation>Pair (this window sends, another window receives)</translation>
    </message>
    <message>
        <source>接收（外部发生器发送，只检查）</source>
        <translation>Receive (an outside generator sends; only check)</translation>
    </message>
    <message>
        <source>尽快发送</source>
        <translation>As fast as allowed</translation>
    </message>
    <message>
        <source>帧数</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>时长（秒）</source>
        <translation>Duration (s)</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>模式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>接收窗口：</source>
        <translation>Receiving window:</translation>
    </message>
    <message>
        <source>速率（帧/秒）：</source>
        <translation>Rate (frames/s):</translation>
    </message>
    <message>
        <source>帧ID：</source>
        <translation>Frame ID:</translation>
    </message>
    <message>
        <source>数据长度：</source>
        <translation>Data length:</translation>
    </message>
    <message>
        <source>最大丢失率（%）：</source>
        <translation>Max loss (%):</translation>
    </message>
    <message>
        <source>最大延迟 p99（毫秒）：</source>
        <translation>Max latency p99 (ms):</translation>
    </message>
    <message>
        <source>速率搜索（逐步提高速率，找出通过的最高速率）</source>
        <translation>Rate search (raise the rate step by step to find the highest rate that passes)</translation>
    </message>
    <message>
        <source>最高速率（帧/秒）：</source>
        <translation>Highest rate (frames/s):</translation>
    </message>
    <message>
        <source>%1 kbit/s 满载时 %2 帧/秒</source>
        <translation>%2 frames/s at full load of %1 kbit/s</translation>
    </message>
    <message>
        <source>每一步也按上面的最大丢失率和最大延迟 p99 判定。</source>
        <translation>Each step is also judged by the max loss and max latency p99 above.</translation>
    </message>
    <message>
        <source>起始速率（帧/秒）：</source>
        <translation>Start rate (frames/s):</translation>
    </message>
    <message>
        <source>每步倍数：</source>
        <translation>Step factor:</translation>
    </message>
    <message>
        <source>丢失阈值（%）：</source>
        <translation>Loss threshold (%):</translation>
    </message>
    <message>
        <source>每步时长（秒）：</source>
        <translation>Seconds per step:</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>保存结果</source>
        <translation>Save Results</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>发送：</source>
        <translation>Sent:</translation>
    </message>
    <message>
        <source>接收：</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>丢失：</source>
        <translation>Lost:</translation>
    </message>
    <message>
        <source>重复：</source>
        <translation>Duplicated:</translation>
    </message>
    <message>
        <source>乱序：</source>
        <translation>Out of order:</translation>
    </message>
    <message>
        <source>损坏：</source>
        <translation>Corrupted:</translation>
    </message>
    <message>
        <source>延迟 p50：</source>
        <translation>Latency p50:</translation>
    </message>
    <message>
        <source>延迟 p99：</source>
        <translation>Latency p99:</translation>
    </message>
    <message>
        <source>最大延迟：</source>
        <translation>Max latency:</translation>
    </message>
    <message>
        <source>用时：</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>速率（帧/秒）</source>
        <translation>Rate (frames/s)</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>丢失</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>丢失率（%）</source>
        <translation>Loss (%)</translation>
    </message>
    <message>
        <source>延迟 p99（毫秒）</source>
        <translation>Latency p99 (ms)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>1 字节：7 位序号加 1 位奇偶校验（序号每 128 帧回绕）。</source>
        <translation>1 byte: 7-bit number plus a parity bit (the number wraps every 128 frames).</translation>
    </message>
    <message>
        <source>2 字节：12 位序号加 4 位 CRC（序号每 4096 帧回绕）。</source>
        <translation>2 bytes: 12-bit number plus a 4-bit CRC (the number wraps every 4096 frames).</translation>
    </message>
    <message>
        <source>3 字节：16 位序号加 8 位 CRC（序号每 65536 帧回绕）。</source>
        <translation>3 bytes: 16-bit number plus an 8-bit CRC (the number wraps every 65536 frames).</translation>
    </message>
    <message>
        <source>4 字节：32 位序号（高位在前），损坏表现为序号错误。</source>
        <translation>4 bytes: 32-bit number (most significant first); damage shows as a sequence error.</translation>
    </message>
    <message>
        <source>%1 字节：前 4 字节为 32 位序号，其后每字节为序号加字节位置的低 8 位。</source>
        <translation>%1 bytes: bytes 0-3 hold the 32-bit number, every further byte the low 8 bits of number plus its position.</translation>
    </message>
    <message>
        <source>成对测试需要一个接收窗口：请先打开项目中的另一个窗口并选择它。</source>
        <translation>A pair test needs a receiving window: open another window of the project and choose it.</translation>
    </message>
    <message>
        <source>接收窗口“%1”已关闭。</source>
        <translation>The receiving window "%1" has been closed.</translation>
    </message>
    <message>
        <source>接收模式不能做速率搜索：速率由外部发生器决定。</source>
        <translation>Receive mode cannot search the rate: the outside generator sets it.</translation>
    </message>
    <message>
        <source>速率必须是大于 0、不超过 %1 的数（帧/秒），或选择“尽快发送”。</source>
        <translation>The rate must be a number above 0 and at most %1 (frames/s), or choose "As fast as allowed".</translation>
    </message>
    <message>
        <source>帧数必须是 1 到 %1 之间的整数。</source>
        <translation>The frame count must be a whole number from 1 to %1.</translation>
    </message>
    <message>
        <source>时长必须是大于 0、不超过 %1 的秒数。</source>
        <translation>The duration must be a number of seconds above 0 and at most %1.</translation>
    </message>
    <message>
        <source>帧ID含有非十六进制字符“%1”。</source>
        <translation>The frame ID contains the non-hex character "%1".</translation>
    </message>
    <message>
        <source>请输入帧ID（十六进制）。</source>
        <translation>Please enter a frame ID (hex).</translation>
    </message>
    <message>
        <source>帧ID最多 8 位十六进制数字。</source>
        <translation>The frame ID has at most 8 hex digits.</translation>
    </message>
    <message>
        <source>标准帧的ID不能大于 7FF。</source>
        <translation>A standard frame ID cannot be above 7FF.</translation>
    </message>
    <message>
        <source>扩展帧的ID不能大于 1FFFFFFF。</source>
        <translation>An extended frame ID cannot be above 1FFFFFFF.</translation>
    </message>
    <message>
        <source>最大丢失率必须是 0 到 100 之间的数，留空表示不限。</source>
        <translation>The max loss must be a number from 0 to 100; leave it empty for no limit.</translation>
    </message>
    <message>
        <source>最大延迟 p99 必须是不小于 0 的毫秒数，留空表示不限。</source>
        <translation>The max latency p99 must be a number of milliseconds of 0 or more; leave it empty for no limit.</translation>
    </message>
    <message>
        <source>起始速率必须是大于 0、不超过 %1 的数（帧/秒）。</source>
        <translation>The start rate must be a number above 0 and at most %1 (frames/s).</translation>
    </message>
    <message>
        <source>最高速率必须是大于 0、不超过 %1 的数（帧/秒）。</source>
        <translation>The highest rate must be a number above 0 and at most %1 (frames/s).</translation>
    </message>
    <message>
        <source>最高速率 %1 帧/秒 低于起始速率 %2 帧/秒。</source>
        <translation>The highest rate of %1 frames/s is below the start rate of %2 frames/s.</translation>
    </message>
    <message>
        <source>每步倍数必须大于 1（不超过 100）。</source>
        <translation>The step factor must be above 1 (at most 100).</translation>
    </message>
    <message>
        <source>丢失阈值必须是 0 到 100 之间的数。</source>
        <translation>The loss threshold must be a number from 0 to 100.</translation>
    </message>
    <message>
        <source>每步时长必须是大于 0 的秒数。</source>
        <translation>The seconds per step must be a number above 0.</translation>
    </message>
    <message>
        <source>参数无效：%1</source>
        <translation>Invalid parameters: %1</translation>
    </message>
    <message>
        <source>链路未连接，不能开始测试：请先启动本窗口的连接。</source>
        <translation>The link is not connected, so the test cannot start: start this window's connection first.</translation>
    </message>
    <message>
        <source>接收窗口“%1”的链路未连接，不能开始测试。</source>
        <translation>The link of the receiving window "%1" is not connected, so the test cannot start.</translation>
    </message>
    <message>
        <source>不能开始测试：%1</source>
        <translation>Cannot start the test: %1</translation>
    </message>
    <message>
        <source>测试进行中…</source>
        <translation>Test running…</translation>
    </message>
    <message>
        <source>%1（%2 %）</source>
        <translation>%1 (%2 %)</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>最大丢失率 max_loss_percent：丢失 %1 %（%2 / %3 帧），超过 %4 %</source>
        <translation>Max loss max_loss_percent: lost %1 % (%2 of %3 frames), above %4 %</translation>
    </message>
    <message>
        <source>最大延迟 max_latency_p99_ms：没有测到延迟</source>
        <translation>Max latency max_latency_p99_ms: no latency was measured</translation>
    </message>
    <message>
        <source>最大延迟 max_latency_p99_ms：延迟 p99 %1 ms，超过 %2 ms</source>
        <translation>Max latency max_latency_p99_ms: latency p99 %1 ms, above %2 ms</translation>
    </message>
    <message>
        <source>链路断开</source>
        <translation>link down</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>测试未完成：%1</source>
        <translation>Test not completed: %1</translation>
    </message>
    <message>
        <source>第 %1 步：%2 帧/秒</source>
        <translation>Step %1: %2 frames/s</translation>
    </message>
    <message>
        <source>丢失 %1 % 超过阈值 %2 %</source>
        <translation>lost %1 %, above the threshold of %2 %</translation>
    </message>
    <message>
        <source>丢失 %1 % 超过最大丢失率 %2 %</source>
        <translation>lost %1 %, above the max loss of %2 %</translation>
    </message>
    <message>
        <source>没有测到延迟</source>
        <translation>no latency measured</translation>
    </message>
    <message>
        <source>延迟 p99 %1 ms 超过 %2 ms</source>
        <translation>latency p99 %1 ms, above %2 ms</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>只发出 %1 帧/秒</source>
        <translation>sent only %1 frames/s</translation>
    </message>
    <message>
        <source>速率搜索未完成：已停止</source>
        <translation>Rate search not completed: stopped</translation>
    </message>
    <message>
        <source>无丢失的最高速率：%1 帧/秒</source>
        <translation>Highest lossless rate: %1 frames/s</translation>
    </message>
    <message>
        <source>无丢失、延迟 p99 不超过 %1 ms 的最高速率：%2 帧/秒</source>
        <translation>Highest rate without loss and with latency p99 at most %1 ms: %2 frames/s</translation>
    </message>
    <message>
        <source>丢失不超过 %1 % 的最高速率：%2 帧/秒</source>
        <translation>Highest rate with at most %1 % lost: %2 frames/s</translation>
    </message>
    <message>
        <source>丢失不超过 %1 %、延迟 p99 不超过 %2 ms 的最高速率：%3 帧/秒</source>
        <translation>Highest rate with at most %1 % lost and latency p99 at most %2 ms: %3 frames/s</translation>
    </message>
    <message>
        <source>%1 帧/秒 未通过：%2</source>
        <translation>%1 frames/s failed: %2</translation>
    </message>
    <message>
        <source>每一步都通过，未找到极限（最高速率 %1 帧/秒，最多 %2 步）。</source>
        <translation>Every step passed; no limit found (highest rate %1 frames/s, at most %2 steps).</translation>
    </message>
    <message>
        <source>起始速率 %1 帧/秒 就未通过</source>
        <translation>Already the start rate of %1 frames/s failed</translation>
    </message>
    <message>
        <source>测试结束。</source>
        <translation>Test finished.</translation>
    </message>
    <message>
        <source>还没有测试结果。</source>
        <translation>There is no test result yet.</translation>
    </message>
    <message>
        <source>无法写入“%1”：%2</source>
        <translation>Cannot write "%1": %2</translation>
    </message>
    <message>
        <source>保存测试结果</source>
        <translation>Save Test Results</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>结果已保存：%1 和 %2.csv</source>
        <translation>Results saved: %1 and %2.csv</translation>
    </message>
    <message>
        <source>发送延迟 p50：</source>
        <translation>Send lateness p50:</translation>
    </message>
    <message>
        <source>发送延迟 p99：</source>
        <translation>Send lateness p99:</translation>
    </message>
    <message>
        <source>最大发送延迟：</source>
        <translation>Max send lateness:</translation>
    </message>
    <message>
        <source>从写出帧到接收窗口的内核收到该帧（回环测试为回送的帧）的时间</source>
        <translation>Time from writing a frame to the receiving window's kernel receiving it (in an echo test, the frame sent back)</translation>
    </message>
    <message>
        <source>帧实际写出的时刻比按速率应发的时刻晚多少（本程序忙或发送队列满造成，与链路无关）；“尽快”发送时没有</source>
        <translation>How much later each frame was written than its rate made it due (caused by this program being busy or a full send queue, not by the link); none when sending as fast as possible</translation>
    </message>
</context>
<context>
    <name>LinkTestPlots</name>
    <message>
        <source>延迟分布</source>
        <translation>Latency Distribution</translation>
    </message>
    <message>
        <source>延迟（毫秒，柱的起点）</source>
        <translation>Latency (ms, start of each bar)</translation>
    </message>
    <message>
        <source>帧数</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>每秒收发帧数</source>
        <translation>Frames per Second</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>帧/秒</source>
        <translation>frames/s</translation>
    </message>
</context>
<context>
    <name>LinkTestSummary</name>
    <message>
        <source>通过</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>，p99 %1 ms</source>
        <translation>, p99 %1 ms</translation>
    </message>
    <message>
        <source>测试：%1，丢失 %2%3</source>
        <translation>Test: %1, lost %2%3</translation>
    </message>
    <message>
        <source>速率搜索：%1，最高无丢失 %2 帧/秒</source>
        <translation>Search: %1, highest lossless %2 frames/s</translation>
    </message>
    <message>
        <source>速率搜索：%1，通过的最高速率 %2 帧/秒</source>
        <translation>Search: %1, highest passing %2 frames/s</translation>
    </message>
</context>
<context>
    <name>MessageFilter</name>
    <message>
        <source>第%1个字符“%2”无法识别</source>
        <translation>Character %1 "%2" is not understood</translation>
    </message>
    <message>
        <source>没有载入数据库，无法按报文名筛选</source>
        <translation>No database loaded: cannot filter by message name</translation>
    </message>
    <message>
        <source>没有名为“%1”的报文</source>
        <translation>No message named "%1"</translation>
    </message>
    <message>
        <source>“%1.”后缺少信号名</source>
        <translation>Signal name missing after "%1."</translation>
    </message>
    <message>
        <source>报文“%1”没有名为“%2”的信号</source>
        <translation>Message "%1" has no signal named "%2"</translation>
    </message>
    <message>
        <source>“%1”不是比较符：可用 &lt;、&lt;=、&gt;、&gt;=、==、!=</source>
        <translation>"%1" is not a comparison: use &lt;, &lt;=, &gt;, &gt;=, == or !=</translation>
    </message>
    <message>
        <source>“%1%2”后缺少数值</source>
        <translation>Value missing after "%1%2"</translation>
    </message>
    <message>
        <source>“%1”不是数值</source>
        <translation>"%1" is not a number</translation>
    </message>
</context>
<context>
    <name>OkCancelRow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PlotPane</name>
    <message>
        <source>最近 10 秒</source>
        <translation>Last 10 s</translation>
    </message>
    <message>
        <source>最近 60 秒</source>
        <translation>Last 60 s</translation>
    </message>
    <message>
        <source>最近 10 分钟</source>
        <translation>Last 10 min</translation>
    </message>
    <message>
        <source>链路启动以来</source>
        <translation>Since the link started</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停在当前时间段；数值照常记录</source>
        <translation>Stay on the time span shown; values are still recorded</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>拖动或缩放后回到最新的值</source>
        <translation>Back to the latest values after dragging or zooming</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>把曲线存为 PNG 图片，或把所示时间段的数值存为 CSV</source>
        <translation>Save the plot as a PNG image, or the values of the time span shown as CSV</translation>
    </message>
    <message>
        <source>拖动：移动时间轴；滚轮：缩放；单击：放置光标；单击图例：隐藏或显示曲线</source>
        <translation>Drag: move the time axis; wheel: zoom; click: place the cursor; click a legend entry: hide or show its curve</translation>
    </message>
    <message>
        <source>时间 (s，自 %1 起)</source>
        <translation>Time (s, from %1)</translation>
    </message>
    <message>
        <source>链路启动以来的时间 (s)</source>
        <translation>Time since the link started (s)</translation>
    </message>
    <message>
        <source>无单位</source>
        <translation>No unit</translation>
    </message>
    <message>
        <source>光标 %1 s：%2</source>
        <translation>Cursor %1 s: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>导出曲线</source>
        <translation>Export Plot</translation>
    </message>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
    <message>
        <source>多窗口曲线</source>
        <translation>Plot of Several Windows</translation>
    </message>
</context>
<context>
    <name>ProjectCommands</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>项目文件 (*.bp)</source>
        <translation>Project files (*.bp)</translation>
    </message>
</context>
<context>
    <name>ProjectLock</name>
    <message>
        <source>进程 %1，计算机 %2</source>
        <translation>process %1 on computer %2</translation>
    </message>
    <message>
        <source>未知进程</source>
        <translation>unknown process</translation>
    </message>
    <message>
        <source>项目“%1”已被另一个 Brelvo 打开（%2）。
两个程序同时修改同一项目会互相覆盖。

按“打开”以只读方式打开：窗口可以使用，但不保存任何文件。
按“取消”不打开这个项目。</source>
        <translation>The project "%1" is already open in another Brelvo (%2).
Two programs changing one project overwrite each other's changes.

Press "Open" to open it read-only: the windows work, but no file is saved.
Press "Cancel" not to open this project.</translation>
    </message>
    <message>
        <source>这个项目以只读方式打开（另一个 Brelvo 正在使用它），不能保存或修改它的文件。</source>
        <translation>This project is open read-only (another Brelvo is using it); its files cannot be saved or changed.</translation>
    </message>
</context>
<context>
    <name>ProjectSidecar</name>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>JSON 格式错误（位置 %1）：%2</source>
        <translation>JSON error (at %1): %2</translation>
    </message>
    <message>
        <source>顶层不是对象</source>
        <translation>the top level is not an object</translation>
    </message>
    <message>
        <source>版本不是 %1</source>
        <translation>the version is not %1</translation>
    </message>
    <message>
        <source>“windows”不是对象</source>
        <translation>"windows" is not an object</translation>
    </message>
    <message>
        <source>没有项目文件</source>
        <translation>no project file</translation>
    </message>
</context>
<context>
    <name>ReplayDialog</name>
    <message>
        <source>回放 - %1</source>
        <translation>Replay - %1</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>尽快</source>
        <translation>As fast as possible</translation>
    </message>
    <message>
        <source>循环回放</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>全部接口</source>
        <translation>All interfaces</translation>
    </message>
    <message>
        <source>文件中无法读取的行列在这里，回放时跳过</source>
        <translation>Lines of the file that cannot be read are listed here and skipped in the replay</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>文件：</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>接口：</source>
        <translation>Interface:</translation>
    </message>
    <message>
        <source>跳过的行：</source>
        <translation>Skipped lines:</translation>
    </message>
    <message>
        <source>选择回放文件</source>
        <translation>Choose a File to Replay</translation>
    </message>
    <message>
        <source>candump 日志或 ASC (*.log *.asc);;所有文件 (*)</source>
        <translation>candump log or ASC (*.log *.asc);;All files (*)</translation>
    </message>
    <message>
        <source>只能回放 candump 日志或 ASC 文件</source>
        <translation>Only candump logs and ASC files can be replayed</translation>
    </message>
    <message>
        <source>……共跳过 %1 行</source>
        <translation>... %1 lines skipped in all</translation>
    </message>
    <message>
        <source>%1：%2 帧</source>
        <translation>%1: %2 frames</translation>
    </message>
    <message>
        <source>，跳过 %1 行</source>
        <translation>, %1 lines skipped</translation>
    </message>
    <message>
        <source>没有可回放的帧</source>
        <translation>No frames to replay</translation>
    </message>
    <message>
        <source>链路未连接，请先启动</source>
        <translation>The link is not connected; start it first</translation>
    </message>
    <message>
        <source>回放中…</source>
        <translation>Replaying…</translation>
    </message>
    <message>
        <source>已发送 %1 帧</source>
        <translation>%1 frames sent</translation>
    </message>
    <message>
        <source>，已完成 %1 遍</source>
        <translation>, %1 rounds done</translation>
    </message>
    <message>
        <source>回放完成：已发送 %1 帧</source>
        <translation>Replay finished: %1 frames sent</translation>
    </message>
    <message>
        <source>回放已停止：已发送 %1 帧</source>
        <translation>Replay stopped: %1 frames sent</translation>
    </message>
    <message>
        <source>选择、输入或粘贴文件路径，按回车读取</source>
        <translation>Choose, type or paste the file's path; Enter reads it</translation>
    </message>
    <message>
        <source>接收的帧</source>
        <translation>Frames received</translation>
    </message>
    <message>
        <source>发送的帧</source>
        <translation>Frames sent</translation>
    </message>
    <message>
        <source>接收和发送的帧</source>
        <translation>Frames received and sent</translation>
    </message>
    <message>
        <source>方向：</source>
        <translation>Direction:</translation>
    </message>
</context>
<context>
    <name>SendList</name>
    <message>
        <source>数据库中没有报文“%1”，发送上次的数据</source>
        <translation>No message "%1" in the databases; the last data is sent</translation>
    </message>
    <message>
        <source>报文“%1”有 %2 字节，只能发送 8 字节以内的帧</source>
        <translation>Message "%1" has %2 bytes; only frames of up to 8 bytes can be sent</translation>
    </message>
    <message>
        <source>信号“%1”：%2</source>
        <translation>Signal "%1": %2</translation>
    </message>
    <message>
        <source>计数信号“%1”不在报文中</source>
        <translation>The counter signal "%1" is not in the message</translation>
    </message>
    <message>
        <source>校验信号“%1”不在报文中</source>
        <translation>The checksum signal "%1" is not in the message</translation>
    </message>
    <message>
        <source>应有 %1 个字段，实有 %2 个</source>
        <translation>%1 fields expected, %2 found</translation>
    </message>
    <message>
        <source>enabled 应为 1 或 0：“%1”</source>
        <translation>enabled must be 1 or 0: "%1"</translation>
    </message>
    <message>
        <source>type 应为 standard 或 extended：“%1”</source>
        <translation>type must be standard or extended: "%1"</translation>
    </message>
    <message>
        <source>format 应为 data 或 remote：“%1”</source>
        <translation>format must be data or remote: "%1"</translation>
    </message>
    <message>
        <source>data 读不出：%1</source>
        <translation>data cannot be read: %1</translation>
    </message>
    <message>
        <source>远程帧没有数据，data 应为空：“%1”</source>
        <translation>a remote frame has no data, data must be empty: "%1"</translation>
    </message>
    <message>
        <source>length 应为 0 到 %1 的整数：“%2”</source>
        <translation>length must be a whole number from 0 to %1: "%2"</translation>
    </message>
    <message>
        <source>length 与 data 的字节数不符：%1 与 %2</source>
        <translation>length does not match the bytes of data: %1 and %2</translation>
    </message>
    <message>
        <source>第一行应为标题行“%1”</source>
        <translation>the first line must be the header line "%1"</translation>
    </message>
    <message>
        <source>引号不成对</source>
        <translation>a quote is not closed</translation>
    </message>
    <message>
        <source>请输入帧ID（十六进制数，如 123）</source>
        <translation>enter a frame ID (a hex number such as 123)</translation>
    </message>
    <message>
        <source>含有非十六进制字符“%1”</source>
        <translation>contains the non-hex character "%1"</translation>
    </message>
    <message>
        <source>标准帧的ID不能大于 7FF</source>
        <translation>a standard frame ID cannot be above 7FF</translation>
    </message>
    <message>
        <source>扩展帧的ID不能大于 1FFFFFFF</source>
        <translation>an extended frame ID cannot be above 1FFFFFFF</translation>
    </message>
    <message>
        <source>请输入一个介于 %1 和 %2 之间的整数</source>
        <translation>enter a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>帧ID：%1</source>
        <translation>Frame ID: %1</translation>
    </message>
    <message>
        <source>数据：%1</source>
        <translation>Data: %1</translation>
    </message>
    <message>
        <source>长度：%1</source>
        <translation>Length: %1</translation>
    </message>
    <message>
        <source>周期：%1</source>
        <translation>Period: %1</translation>
    </message>
    <message>
        <source>次数：%1</source>
        <translation>Count: %1</translation>
    </message>
    <message>
        <source>请输入一个介于 0 和 %1 之间的整数</source>
        <translation>enter a whole number from 0 to %1</translation>
    </message>
</context>
<context>
    <name>SendListModel</name>
    <message>
        <source>报文“%1”，按信号值发送（“按信号编辑…”）</source>
        <translation>Message "%1", sent by signal values ("Edit by value…")</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>远程帧</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>帧类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>帧格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>帧ID</source>
        <translation>Frame ID</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>周期(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>每次启动发送的次数，0：不限</source>
        <translation>Frames sent per start, 0: no limit</translation>
    </message>
    <message>
        <source>→ ID %1 · %2 · %3 · 长度 %4</source>
        <translation>→ ID %1 · %2 · %3 · length %4</translation>
    </message>
    <message>
        <source>→ ID %1 · %2 · %3 · 长度 %4：%5</source>
        <translation>→ ID %1 · %2 · %3 · length %4: %5</translation>
    </message>
    <message>
        <source>远程帧没有数据，只有长度</source>
        <translation>A remote frame has no data, only a length</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Len</translation>
    </message>
    <message>
        <source>十六进制数，如 123；标准帧最大 7FF，扩展帧最大 1FFFFFFF</source>
        <translation>A hex number such as 123; at most 7FF for a standard frame, 1FFFFFFF for an extended one</translation>
    </message>
    <message>
        <source>0 到 8 个字节，十六进制，如 01 02 03；空：长度为 0 的帧</source>
        <translation>0 to 8 bytes in hex, such as 01 02 03; empty: a frame of length 0</translation>
    </message>
    <message>
        <source>远程帧的长度（0 到 8）；数据帧的长度即其数据的字节数</source>
        <translation>Length of a remote frame (0 to 8); a data frame is as long as its data</translation>
    </message>
    <message>
        <source>整数毫秒；0（次数也为 0 时）：只手动发送（双击或空格）</source>
        <translation>Whole ms; 0 (with a count of 0 too): sent by hand only (double-click or Space)</translation>
    </message>
</context>
<context>
    <name>SendListPanel</name>
    <message>
        <source>按信号添加…</source>
        <translation>Add by value…</translation>
    </message>
    <message>
        <source>从窗口的信号数据库选择报文，按信号值添加一行</source>
        <translation>Choose a message of the window's signal databases and add a row set by signal values</translation>
    </message>
    <message>
        <source>按信号编辑…</source>
        <translation>Edit by value…</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <source>启动列表</source>
        <translation>Start List</translation>
    </message>
    <message>
        <source>停止列表</source>
        <translation>Stop List</translation>
    </message>
    <message>
        <source>导入CSV</source>
        <translation>Import CSV</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>顺序发送</source>
        <translation>In sequence</translation>
    </message>
    <message>
        <source>从上到下逐行发送，每行按其次数和周期，然后下一行</source>
        <translation>Send row by row from the top, each with its count and period, then the next row</translation>
    </message>
    <message>
        <source>无限</source>
        <translation>Endless</translation>
    </message>
    <message>
        <source>顺序发送的循环次数，0：无限</source>
        <translation>Rounds of the sequence, 0: endless</translation>
    </message>
    <message>
        <source>循环：</source>
        <translation>Rounds:</translation>
    </message>
    <message>
        <source>等待连接…</source>
        <translation>Waiting for the link…</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>第 %1 行未发送：%2</source>
        <translation>Row %1 not sent: %2</translation>
    </message>
    <message>
        <source>第 %1 行未发送：连接未建立</source>
        <translation>Row %1 not sent: not connected</translation>
    </message>
    <message>
        <source>帧%1</source>
        <translation>Frame %1</translation>
    </message>
    <message>
        <source>导入发送列表</source>
        <translation>Import Send List</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open the file "%1": %2</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>……另有 %1 行有误</source>
        <translation>... and %1 more rows with errors</translation>
    </message>
    <message>
        <source>已导入 %1 行，跳过以下有误的行：
%2</source>
        <translation>Imported %1 rows; skipped these rows with errors:
%2</translation>
    </message>
    <message>
        <source>导出发送列表</source>
        <translation>Export Send List</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>文件“%1”已存在，要替换它吗？</source>
        <translation>The file "%1" already exists. Replace it?</translation>
    </message>
    <message>
        <source>无法写入文件“%1”：%2</source>
        <translation>Cannot write the file "%1": %2</translation>
    </message>
    <message>
        <source>第 %1 行有误，不发送：%2</source>
        <translation>Row %1 is not sent, it has errors: %2</translation>
    </message>
    <message>
        <source>（另有 %1 行有误）</source>
        <translation> (%1 more rows with errors)</translation>
    </message>
    <message>
        <source>列表中没有可以自动发送的行（需启用、周期大于 0 或在顺序发送中次数大于 0，且各格正确）。</source>
        <translation>The list has no row to send automatically (a row must be on, have a period above 0 or, in sequence mode, a count above 0, and valid cells).</translation>
    </message>
    <message>
        <source>文件“%1”中没有可以导入的行。</source>
        <translation>The file "%1" has no rows to import.</translation>
    </message>
    <message>
        <source>文件中有 %1 行。要用它们替换列表中现有的 %2 行，还是追加到列表末尾？</source>
        <translation>The file has %1 rows. Replace the %2 rows of the list with them, or append them to the end of the list?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Append</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SendPreview</name>
    <message>
        <source>换行</source>
        <translation>newline</translation>
    </message>
    <message>
        <source>  注意：</source>
        <translation>  Note: </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>→ ID %1 · 0 帧</source>
        <translation>→ ID %1 · 0 frames</translation>
    </message>
    <message>
        <source>→ ID %1 · %2 字节 · %3 帧</source>
        <translation>→ ID %1 · %2 bytes · %3 frame(s)</translation>
    </message>
    <message>
        <source>帧ID含非十六进制字符“%1”</source>
        <translation>the frame ID has the non-hex character "%1"</translation>
    </message>
    <message>
        <source>帧ID超过8位，只用前8位</source>
        <translation>the frame ID has more than 8 digits; only the first 8 are used</translation>
    </message>
    <message>
        <source>帧ID位数为奇数，末尾补0：%1 → %2</source>
        <translation>the frame ID has an odd number of digits, padded with 0: %1 → %2</translation>
    </message>
    <message>
        <source>标准帧ID大于7FF</source>
        <translation>standard frame ID above 7FF</translation>
    </message>
    <message>
        <source>扩展帧ID大于1FFFFFFF</source>
        <translation>extended frame ID above 1FFFFFFF</translation>
    </message>
    <message>
        <source>数据含非十六进制字符“%1”</source>
        <translation>the data has the non-hex character "%1"</translation>
    </message>
    <message>
        <source>数据位数为奇数，末位补0</source>
        <translation>the data has an odd number of digits; the last is padded with 0</translation>
    </message>
    <message>
        <source>数据超过%1字节，多出的不发送</source>
        <translation>the data is longer than %1 bytes; the rest is not sent</translation>
    </message>
    <message>
        <source>字符“%1”超出一个字节，只取低8位</source>
        <translation>the character "%1" does not fit a byte; only its low 8 bits are used</translation>
    </message>
    <message>
        <source>数据为空，不发送任何帧</source>
        <translation>the data is empty; no frame is sent</translation>
    </message>
    <message>
        <source>数据超过8字节，分为%1帧</source>
        <translation>the data is longer than 8 bytes and is sent as %1 frames</translation>
    </message>
</context>
<context>
    <name>SignalListModel</name>
    <message>
        <source>报文</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>值描述</source>
        <translation>Value text</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>最后时间</source>
        <translation>Last time</translation>
    </message>
    <message>
        <source>最后一帧中的物理值；超出数据库给出的范围时为红色</source>
        <translation>Physical value in the last frame; red when outside the range the database gives</translation>
    </message>
    <message>
        <source>数据库为该值给出的文字</source>
        <translation>The text the database gives for the value</translation>
    </message>
    <message>
        <source>清空列表或载入数据库以来见到的物理值</source>
        <translation>Physical values seen since the list was cleared or the databases were loaded</translation>
    </message>
    <message>
        <source>含有该信号的帧数</source>
        <translation>Frames that carried the signal</translation>
    </message>
    <message>
        <source>最后一帧自链路启动起的秒数</source>
        <translation>Seconds since the link started, of the last frame</translation>
    </message>
    <message>
        <source>超出范围 [%1, %2]</source>
        <translation>Out of range [%1, %2]</translation>
    </message>
</context>
<context>
    <name>SignalView</name>
    <message>
        <source>一个窗口最多绘制 %1 条曲线。</source>
        <translation>A window plots at most %1 curves.</translation>
    </message>
    <message>
        <source>报文或信号名的一部分，如 EngineData.Speed</source>
        <translation>Part of a message or signal name, e.g. EngineData.Speed</translation>
    </message>
    <message>
        <source>名称含：</source>
        <translation>Name contains:</translation>
    </message>
    <message>
        <source>没有载入数据库：用“数据库…”添加 .dbc 文件</source>
        <translation>No database loaded: add a .dbc file with "Databases…"</translation>
    </message>
    <message>
        <source>%1 个信号</source>
        <translation>%1 signals</translation>
    </message>
    <message>
        <source>显示 %1 个，共 %2 个信号</source>
        <translation>Showing %1 of %2 signals</translation>
    </message>
</context>
<context>
    <name>SocketcandServer</name>
    <message>
        <source>%1，丢弃 %2 帧</source>
        <translation>%1, %2 frames dropped</translation>
    </message>
</context>
<context>
    <name>StatusTableModel</name>
    <message>
        <source>最近测试</source>
        <translation>Last Test</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>连接名称</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>本地端口</source>
        <translation>Local Port</translation>
    </message>
    <message>
        <source>远端IP</source>
        <translation>Remote IP</translation>
    </message>
    <message>
        <source>远端端口</source>
        <translation>Remote Port</translation>
    </message>
    <message>
        <source>接收帧数</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>发送帧数</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收速率(帧/秒)</source>
        <translation>Rx Rate (fr/s)</translation>
    </message>
    <message>
        <source>总线负载</source>
        <translation>Bus Load</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>最近一秒内收发的帧占窗口所选CAN波特率的百分比（按最坏情况位填充计算）；超过70%显示为琥珀色，超过90%显示为红色</source>
        <translation>Share of the window's CAN bit rate used by the frames sent and received in the last second (worst-case bit stuffing); amber above 70%, red above 90%</translation>
    </message>
    <message>
        <source>最近一秒内每秒接收的帧数</source>
        <translation>Frames received per second over the last second</translation>
    </message>
</context>
<context>
    <name>ToolBarCustomizer</name>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>TraceView</name>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>逐帧列出发送和接收的帧</source>
        <translation>List every sent and received frame</translation>
    </message>
    <message>
        <source>按ID</source>
        <translation>By ID</translation>
    </message>
    <message>
        <source>每个方向、帧类型、帧格式和帧ID一行：帧数、速率、周期、最后数据</source>
        <translation>One row per direction, frame type, frame format and frame ID: count, rate, period, last data</translation>
    </message>
    <message>
        <source>转换器CAN总线的波特率；状态栏的总线负载按此计算</source>
        <translation>Bit rate of the converter's CAN bus; the status pane computes the bus load from it</translation>
    </message>
    <message>
        <source>CAN波特率：</source>
        <translation>CAN bit rate:</translation>
    </message>
    <message>
        <source>时间：自链路启动起的秒数</source>
        <translation>Time: seconds since the link started</translation>
    </message>
    <message>
        <source>时间：时刻（时:分:秒.毫秒）</source>
        <translation>Time: time of day (h:m:s.ms)</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signals</translation>
    </message>
    <message>
        <source>按数据库解码的每个信号一行：最新值、最小值、最大值、次数</source>
        <translation>One row per signal decoded with the databases: last value, minimum, maximum, count</translation>
    </message>
    <message>
        <source>数据库…</source>
        <translation>Databases…</translation>
    </message>
    <message>
        <source>本窗口用来解码信号的 .dbc 数据库文件</source>
        <translation>The .dbc database files this window decodes signals with</translation>
    </message>
    <message>
        <source>显示“报文”列（有数据库时）</source>
        <translation>Show the "Message" column (with a database)</translation>
    </message>
</context>
<context>
    <name>WindowCommands</name>
    <message>
        <source>“%1”已在一个窗口中打开，请重新命名!</source>
        <translation>"%1" is already open in a window. Please choose another name.</translation>
    </message>
    <message>
        <source>项目文件夹中已有文件“%1”，它不属于本项目。
要用新窗口替换它吗？</source>
        <translation>The project folder already has a file "%1" that does not belong to this project.
Replace it with the new window?</translation>
    </message>
    <message>
        <source>即将删除项目文件，点击确定删除文件。</source>
        <translation>The project file is about to be deleted. Click OK to delete the file.</translation>
    </message>
</context>
<context>
    <name>WindowNodeFiles</name>
    <message>
        <source>窗口文件名“%1”无效，该窗口未打开。</source>
        <translation>The window file name "%1" is not valid; the window was not opened.</translation>
    </message>
    <message>
        <source>窗口文件“%1”已属于另一个窗口节点，该节点未打开。</source>
        <translation>The window file "%1" already belongs to another window node; this node was not opened.</translation>
    </message>
</context>
<context>
    <name>DbcProblem</name>
    <message>
        <source>信号不属于任何报文</source>
        <translation>Signal outside any message</translation>
    </message>
    <message>
        <source>信号值类型无效</source>
        <translation>Invalid signal value type</translation>
    </message>
    <message>
        <source>信号名重复, 此信号被忽略</source>
        <translation>Duplicate signal name, this signal is ignored</translation>
    </message>
    <message>
        <source>信号定义无效</source>
        <translation>Invalid signal definition</translation>
    </message>
    <message>
        <source>信号的多路复用器不存在</source>
        <translation>The signal's multiplexer does not exist</translation>
    </message>
    <message>
        <source>信号超出 64 字节的数据</source>
        <translation>Signal beyond 64 bytes of data</translation>
    </message>
    <message>
        <source>信号长度必须为 1 到 64 位</source>
        <translation>Signal length must be 1 to 64 bits</translation>
    </message>
    <message>
        <source>值描述无效</source>
        <translation>Invalid value description</translation>
    </message>
    <message>
        <source>值表无效</source>
        <translation>Invalid value table</translation>
    </message>
    <message>
        <source>多路复用值无效</source>
        <translation>Invalid multiplexer value</translation>
    </message>
    <message>
        <source>属性值无效</source>
        <translation>Invalid attribute value</translation>
    </message>
    <message>
        <source>属性定义无效</source>
        <translation>Invalid attribute definition</translation>
    </message>
    <message>
        <source>属性默认值无效</source>
        <translation>Invalid attribute default</translation>
    </message>
    <message>
        <source>引号未闭合</source>
        <translation>Unclosed quote</translation>
    </message>
    <message>
        <source>报文 ID 无效</source>
        <translation>Invalid message ID</translation>
    </message>
    <message>
        <source>报文 ID 重复, 此报文被忽略</source>
        <translation>Duplicate message ID, this message is ignored</translation>
    </message>
    <message>
        <source>报文定义无效</source>
        <translation>Invalid message definition</translation>
    </message>
    <message>
        <source>报文有多个多路复用器, 使用第一个</source>
        <translation>Message has several multiplexers, the first is used</translation>
    </message>
    <message>
        <source>报文长度超过 64 字节</source>
        <translation>Message longer than 64 bytes</translation>
    </message>
    <message>
        <source>无效的语句</source>
        <translation>Invalid statement</translation>
    </message>
    <message>
        <source>无法识别的内容</source>
        <translation>Unrecognised content</translation>
    </message>
    <message>
        <source>未知的信号</source>
        <translation>Unknown signal</translation>
    </message>
    <message>
        <source>未知的值表</source>
        <translation>Unknown value table</translation>
    </message>
    <message>
        <source>未知的多路复用器</source>
        <translation>Unknown multiplexer</translation>
    </message>
    <message>
        <source>未知的报文</source>
        <translation>Unknown message</translation>
    </message>
    <message>
        <source>注释无效</source>
        <translation>Invalid comment</translation>
    </message>
    <message>
        <source>浮点信号的长度必须为 32 位 (单精度) 或 64 位 (双精度)</source>
        <translation>A floating-point signal must be 32 bits (single) or 64 bits (double) long</translation>
    </message>
</context>
<context>
    <name>SignalEncoder</name>
    <message>
        <source>不是一个数</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>小于最小值 %1</source>
        <translation>below the minimum %1</translation>
    </message>
    <message>
        <source>大于最大值 %1</source>
        <translation>above the maximum %1</translation>
    </message>
    <message>
        <source>超出 %1 位能表示的范围 %2 至 %3</source>
        <translation>outside what %1 bits hold, %2 to %3</translation>
    </message>
</context>
<context>
    <name>MessageEditor</name>
    <message>
        <source>按信号值编辑发送列表行</source>
        <translation>Edit a send-list row by signal values</translation>
    </message>
    <message>
        <source>按信号值发送</source>
        <translation>Send by signal values</translation>
    </message>
    <message>
        <source>CRC-8 (SAE J1850)</source>
        <translation>CRC-8 (SAE J1850)</translation>
    </message>
    <message>
        <source>异或</source>
        <translation>XOR</translation>
    </message>
    <message>
        <source>每发送一次加 1，超出其位数时回到 0</source>
        <translation>Counts up by 1 with every send, back to 0 past what its bits hold</translation>
    </message>
    <message>
        <source>每次发送时按其余字节计算</source>
        <translation>Worked out over the other bytes with every send</translation>
    </message>
    <message>
        <source>手工发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>报文：</source>
        <translation>Message:</translation>
    </message>
    <message>
        <source>计数信号：</source>
        <translation>Counter:</translation>
    </message>
    <message>
        <source>校验信号：</source>
        <translation>Checksum:</translation>
    </message>
    <message>
        <source>数据：</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>范围 %1 至 %2</source>
        <translation>Range %1 to %2</translation>
    </message>
    <message>
        <source>窗口没有加载信号数据库（右键菜单“数据库…”）</source>
        <translation>The window has no signal database (context menu "Databases…")</translation>
    </message>
    <message>
        <source>未发送：连接未建立</source>
        <translation>Not sent: the link is not up</translation>
    </message>
</context>
</TS>