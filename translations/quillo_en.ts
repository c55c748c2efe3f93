<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Quillo</source>
        <translation>About Quillo</translation>
    </message>
    <message>
        <source>Quillo, Version %1</source>
        <translation>Quillo, Version %1</translation>
    </message>
    <message>
        <source>Key remapper for 0C45:7908</source>
        <translation>Key remapper for 0C45:7908</translation>
    </message>
</context>
<context>
    <name>AccessFixDialog</name>
    <message>
        <source>udev 规则 70-quillo.rules 让当前座席的用户可以写入这一个键盘（0C45:7908），不涉及其他 HID 设备：</source>
        <translation>The udev rule 70-quillo.rules lets the user at this seat write to this one keyboard (0C45:7908), and to no other HID device:</translation>
    </message>
    <message>
        <source>在源代码目录中执行以下命令安装规则并重新加载 udev，然后重新插拔键盘：</source>
        <translation>In the source folder, run these commands to install the rule and reload udev, then unplug and replug the keyboard:</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>复制命令</source>
        <translation>Copy Commands</translation>
    </message>
</context>
<context>
    <name>DeviceMessages</name>
    <message>
        <source>厂商ID(VID)输入格式错误。请重新输入。</source>
        <translation>The vendor ID (VID) is not a valid hexadecimal number. Please enter it again.</translation>
    </message>
    <message>
        <source>产品ID(PID)输入格式错误。请重新输入。</source>
        <translation>The product ID (PID) is not a valid hexadecimal number. Please enter it again.</translation>
    </message>
    <message>
        <source>启用新布局成功!</source>
        <translation>The new key map is now active on the keyboard.</translation>
    </message>
    <message>
        <source>恢复标准布局成功!</source>
        <translation>The keyboard has its standard key map again.</translation>
    </message>
    <message>
        <source>未找到设备!</source>
        <translation>No keyboard found. Check that it is plugged in.</translation>
    </message>
    <message>
        <source>没有写入设备的权限!请安装 udev 规则 70-quillo.rules，然后重新插拔键盘，或执行 udevadm control --reload-rules &amp;&amp; udevadm trigger 重新加载 udev 规则。</source>
        <translation>No permission to write to the keyboard. Install the udev rule 70-quillo.rules, then unplug and replug the keyboard, or reload the udev rules with udevadm control --reload-rules &amp;&amp; udevadm trigger.</translation>
    </message>
    <message>
        <source>写访问打开设备失败!键盘布局没有改变。</source>
        <translation>The keyboard could not be opened for writing. Its key map is unchanged.</translation>
    </message>
    <message>
        <source>写入设备失败!键盘可能只收到部分布局，请检查连接后重试。</source>
        <translation>Writing to the keyboard failed. It may have received only part of the key map; check the connection and try again.</translation>
    </message>
    <message>
        <source>另一个 Quillo 正在写入键盘!键盘布局没有改变，请稍后重试。</source>
        <translation>Another Quillo is writing to the keyboard. The key map is unchanged; try again in a moment.</translation>
    </message>
    <message>
        <source>内存不足!</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>开始查找设备</source>
        <translation>Looking for the keyboard</translation>
    </message>
    <message>
        <source>获取设备列表失败: %1</source>
        <translation>Could not get the list of devices: %1</translation>
    </message>
    <message>
        <source>设备已经找到</source>
        <translation>Keyboard found</translation>
    </message>
    <message>
        <source>写访问打开设备成功</source>
        <translation>Keyboard opened for writing</translation>
    </message>
    <message>
        <source>写访问打开设备失败</source>
        <translation>Could not open the keyboard for writing</translation>
    </message>
    <message>
        <source>写访问打开设备失败: %1</source>
        <translation>Could not open the keyboard for writing: %1</translation>
    </message>
    <message>
        <source>写入设备失败</source>
        <translation>Writing to the keyboard failed</translation>
    </message>
    <message>
        <source>另一个程序正在写入设备</source>
        <translation>Another program is writing to the keyboard</translation>
    </message>
    <message>
        <source>上次写入键盘：%1</source>
        <translation>Last written to the keyboard: %1</translation>
    </message>
    <message>
        <source>标准层，%1</source>
        <translation>standard layer, %1</translation>
    </message>
    <message>
        <source>Fn 层，%1</source>
        <translation>Fn layer, %1</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>（之后一次写入中途失败，键盘可能只收到部分布局）</source>
        <translation> (a later write failed partway: the keyboard may hold part of a table)</translation>
    </message>
    <message>
        <source>本机没有写入键盘的记录</source>
        <translation>No write to the keyboard is recorded on this computer</translation>
    </message>
    <message>
        <source>本机没有写入键盘的记录，页面没有改变。</source>
        <translation>No write to the keyboard is recorded on this computer; the page is unchanged.</translation>
    </message>
    <message>
        <source>上次写入的布局无法打开，页面没有改变。</source>
        <translation>The map last written could not be opened; the page is unchanged.</translation>
    </message>
    <message>
        <source>写入记录无法保存: %1</source>
        <translation>The record of the write could not be kept: %1</translation>
    </message>
    <message>
        <source>上次写入的记录已忽略: %1</source>
        <translation>The record of the last write was ignored: %1</translation>
    </message>
    <message>
        <source>写入记录无法更新!键盘布局没有改变。</source>
        <translation>The record of writes could not be updated! The keyboard&apos;s layout was not changed.</translation>
    </message>
    <message>
        <source>连接了多个键盘!请在状态栏中选择要写入的键盘。键盘布局没有改变。</source>
        <translation>Several keyboards are connected! Choose the one to write in the status line. The keyboard&apos;s layout was not changed.</translation>
    </message>
    <message>
        <source>写入记录无法更新: %1

键盘布局没有改变: 记录若保持原样，仍会显示这次写入之前的布局。请让该文件夹可写后重试，或不更新记录仍然写入。</source>
        <translation>The record of writes cannot be updated: %1

The keyboard&apos;s layout was not changed: left as it is, the record would still show the map from before this write. Make that folder writable and try again, or write anyway without updating the record.</translation>
    </message>
    <message>
        <source>仍然写入</source>
        <translation>Write Anyway</translation>
    </message>
    <message>
        <source>恢复出厂 Fn 层成功!</source>
        <translation>The keyboard has its factory Fn layer again.</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>Fn 层</source>
        <translation>Fn layer</translation>
    </message>
    <message>
        <source>标准层</source>
        <translation>Standard layer</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>中途失败</source>
        <translation>Failed partway</translation>
    </message>
    <message>
        <source>被中断</source>
        <translation>Cut off</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>命令行</source>
        <translation>Command line</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>写入历史</source>
        <translation>History of Writes</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>层</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>改动的键</source>
        <translation>Changed keys</translation>
    </message>
    <message>
        <source>所选写入的布局图</source>
        <translation>Picture of the selected write</translation>
    </message>
    <message>
        <source>与这一层前一次写入相比(&amp;B)：</source>
        <translation>Since this layer&apos;s write &amp;before:</translation>
    </message>
    <message>
        <source>与出厂布局相比(&amp;F)：</source>
        <translation>Since the &amp;factory map:</translation>
    </message>
    <message>
        <source>在页面中打开(&amp;O)</source>
        <translation>&amp;Open in Page</translation>
    </message>
    <message>
        <source>再次写入(&amp;W)...</source>
        <translation>&amp;Write Again...</translation>
    </message>
    <message>
        <source>本机没有写入这个键盘的记录。</source>
        <translation>No write to this keyboard is recorded on this computer.</translation>
    </message>
    <message>
        <source>%1 条记录已忽略: %2</source>
        <translation>%1 records ignored: %2</translation>
    </message>
    <message>
        <source>没有改动</source>
        <translation>No change</translation>
    </message>
    <message>
        <source>这一层之前没有写入记录</source>
        <translation>No earlier write of this layer is recorded</translation>
    </message>
    <message>
        <source>前一次写入的记录无法读取</source>
        <translation>The record of the write before cannot be read</translation>
    </message>
    <message>
        <source>与出厂布局相同</source>
        <translation>Same as the factory map</translation>
    </message>
    <message>
        <source>这次写入的布局无法显示。</source>
        <translation>The map of this write cannot be shown.</translation>
    </message>
    <message>
        <source>第 %1 条记录，%2，%3，%4，%5，改动了 %6 个键</source>
        <translation>Entry %1, %2, %3, %4, %5, %6 changed keys</translation>
    </message>
    <message>
        <source>本机写入这个键盘 %1 次，最新的在最前（编号与 quillo history 的相同）。</source>
        <translation>This computer wrote this keyboard %1 times; the newest comes first (numbered as quillo history numbers them).</translation>
    </message>
    <message>
        <source>第 %1 条记录</source>
        <translation>entry %1</translation>
    </message>
</context>
<context>
    <name>KeyNames</name>
    <message>
        <source>nothing</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>%1, Fn layer: %2</source>
        <translation>%1, Fn layer: %2</translation>
    </message>
    <message>
        <source>%1, now Fn layer: %2</source>
        <translation>%1, now Fn layer: %2</translation>
    </message>
    <message>
        <source>%1, now %2</source>
        <translation>%1, now %2</translation>
    </message>
    <message>
        <source>Pad %1</source>
        <translation>Pad %1</translation>
    </message>
</context>
<context>
    <name>KeyTester</name>
    <message>
        <source>Fn+%1</source>
        <translation>Fn+%1</translation>
    </message>
    <message>
        <source>电源</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>睡眠</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>唤醒</source>
        <translation>Wake Up</translation>
    </message>
    <message>
        <source>亮度加</source>
        <translation>Brightness Up</translation>
    </message>
    <message>
        <source>亮度减</source>
        <translation>Brightness Down</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>快进</source>
        <translation>Fast Forward</translation>
    </message>
    <message>
        <source>快退</source>
        <translation>Rewind</translation>
    </message>
    <message>
        <source>下一曲</source>
        <translation>Next Track</translation>
    </message>
    <message>
        <source>上一曲</source>
        <translation>Previous Track</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>弹出</source>
        <translation>Eject</translation>
    </message>
    <message>
        <source>播放/暂停</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>音量加</source>
        <translation>Volume Up</translation>
    </message>
    <message>
        <source>音量减</source>
        <translation>Volume Down</translation>
    </message>
    <message>
        <source>媒体播放器</source>
        <translation>Media Player</translation>
    </message>
    <message>
        <source>邮件</source>
        <translation>Mail</translation>
    </message>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>我的电脑</source>
        <translation>My Computer</translation>
    </message>
    <message>
        <source>浏览器</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>锁定屏幕</source>
        <translation>Lock Screen</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>主页</source>
        <translation>Home Page</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>停止加载</source>
        <translation>Browser Stop</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>书签</source>
        <translation>Bookmarks</translation>
    </message>
    <message>
        <source>测试按键</source>
        <translation>Test Keys</translation>
    </message>
    <message>
        <source>请按键盘上的键。每按一次，下面的键盘就点亮按上次写入键盘的布局应当发出这个键码的键，键盘下面的一行说明收到了什么。不会向键盘写入任何内容。连按两次 Esc 关闭。</source>
        <translation>Press the keyboard&apos;s keys. Each press lights the keys that should send its code under the map last written to the keyboard, and the line below names what arrived. Nothing is written to the keyboard. Press Esc twice to close.</translation>
    </message>
    <message>
        <source>没有写入记录的层按出厂布局检查。</source>
        <translation>A layer without a record of a write is checked against the factory map.</translation>
    </message>
    <message>
        <source>发出上一个键码的键</source>
        <translation>Keys that send the last code</translation>
    </message>
    <message>
        <source>尚未按任何键。</source>
        <translation>No key pressed yet.</translation>
    </message>
    <message>
        <source>收到的按键</source>
        <translation>What arrived</translation>
    </message>
    <message>
        <source>已更改的键</source>
        <translation>Changed keys</translation>
    </message>
    <message>
        <source>%1 发出 %2</source>
        <translation>%1 sends %2</translation>
    </message>
    <message>
        <source>此窗口打开期间独占键盘，桌面的快捷键也会送到这里。</source>
        <translation>While this window is open it holds the keyboard, so that the desktop&apos;s shortcuts reach it.</translation>
    </message>
    <message>
        <source>在 Wayland 下此窗口无法独占键盘：桌面用作快捷键的键不会送到这里。</source>
        <translation>Under Wayland this window cannot hold the keyboard: keys the desktop takes for its shortcuts do not reach it.</translation>
    </message>
    <message>
        <source>Fn 键本身不发出任何键码。桌面和输入法可能先取走某些键，只有获得焦点的窗口才收到按键，其他键盘上的按键也算在内。%1</source>
        <translation>The Fn key itself sends nothing. The desktop and the input method may take some keys first, only the focused window sees keys, and presses on any other keyboard count too. %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>小键盘 %1</source>
        <translation>Keypad %1</translation>
    </message>
    <message>
        <source>消费者页 %1</source>
        <translation>consumer %1</translation>
    </message>
    <message>
        <source>通用桌面页 %1</source>
        <translation>generic desktop %1</translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> or </translation>
    </message>
    <message>
        <source>没有布局写入键盘的记录，因此没有要检查的已更改键。</source>
        <translation>No map is recorded as written, so no changed key is to be seen.</translation>
    </message>
    <message>
        <source>写入的布局没有更改任何发出键码的键。</source>
        <translation>The written map changes no key that sends a key code.</translation>
    </message>
    <message>
        <source>已收到 %2 个已更改键中的 %1 个</source>
        <translation>%1 of %2 changed keys seen</translation>
    </message>
    <message>
        <source>收到的按键没有键码，无法检查。</source>
        <translation>A key arrived without a key code; it cannot be checked.</translation>
    </message>
    <message>
        <source>%1 (%2，输入码 %3)：键盘在另一个用途页上发出的功能，Fn 层的功能就是这样；Quillo 照原样复制这些功能，不解释它们。</source>
        <translation>%1 (%2, input code %3): a function the keyboard sends on another usage page, as its Fn layer does; Quillo copies these functions and does not interpret them.</translation>
    </message>
    <message>
        <source>输入码 %1：不是键盘用途页上的键，可能是另一个键盘发出的。</source>
        <translation>Input code %1: not a key of the keyboard usage page; another keyboard may have sent it.</translation>
    </message>
    <message>
        <source>%1：写入的布局中没有键发出它，键盘里可能是另一个布局</source>
        <translation>%1: no key sends this in the written map; the keyboard may hold another map</translation>
    </message>
    <message>
        <source>%1：出厂布局中没有键发出它，键盘里可能是另一个布局</source>
        <translation>%1: no key sends this in the factory map; the keyboard may hold another map</translation>
    </message>
    <message>
        <source>%1：写入的布局中由 %2 发出</source>
        <translation>%1: sent by %2 in the written map</translation>
    </message>
    <message>
        <source>%1：出厂布局中由 %2 发出</source>
        <translation>%1: sent by %2 in the factory map</translation>
    </message>
    <message>
        <source>；媒体键的 %1 (%2) 也以同一个键码到达</source>
        <translation>; a media key&apos;s %1 (%2) arrives as the same code</translation>
    </message>
</context>
<context>
    <name>KeyboardStatus</name>
    <message>
        <source>键盘已连接，可以写入（%1）</source>
        <translation>Keyboard connected and ready to write (%1)</translation>
    </message>
    <message>
        <source>键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。（%1）</source>
        <translation>Keyboard connected, but you may not write to it: the udev rule 70-quillo.rules is needed (%1).</translation>
    </message>
    <message>
        <source>键盘已连接，但无法打开（%1）：%2</source>
        <translation>Keyboard connected, but it cannot be opened (%1): %2</translation>
    </message>
    <message>
        <source>键盘未连接</source>
        <translation>Keyboard not connected</translation>
    </message>
    <message>
        <source>如何修复...</source>
        <translation>How to fix...</translation>
    </message>
</context>
<context>
    <name>KeyboardStatusLine</name>
    <message>
        <source>Keyboard status</source>
        <translation>Keyboard status</translation>
    </message>
    <message>
        <source>写入的键盘</source>
        <translation>Keyboard to write</translation>
    </message>
    <message>
        <source>“启用新布局”和“恢复标准布局”写入这个键盘</source>
        <translation>Activate New Map and Restore Standard Map write this keyboard</translation>
    </message>
</context>
<context>
    <name>KeyboardView</name>
    <message>
        <source>Swap</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>Activates the key as with Shift held</source>
        <translation>Activates the key as with Shift held</translation>
    </message>
</context>
<context>
    <name>LayoutPage</name>
    <message>
        <source>Drag a key from the upper keyboard onto the lower one, or click one and then the other.</source>
        <translation>Drag a key from the upper keyboard onto the lower one, or click one and then the other.</translation>
    </message>
    <message>
        <source>Key Before Remap: activate to pick this key, then activate a key of Key After Remap to put it there.</source>
        <translation>Key Before Remap: activate to pick this key, then activate a key of Key After Remap to put it there.</translation>
    </message>
    <message>
        <source>Picked. Activate a key of Key After Remap to put it there; activate this key again or press Escape to cancel.</source>
        <translation>Picked. Activate a key of Key After Remap to put it there; activate this key again or press Escape to cancel.</translation>
    </message>
    <message>
        <source>%1 reads &quot;Fn&quot; and keeps it, so that the Fn key stays reachable; nothing was changed.</source>
        <translation>%1 reads &quot;Fn&quot; and keeps it, so that the Fn key stays reachable; nothing was changed.</translation>
    </message>
    <message>
        <source>%1 has no Fn-layer function (no picture) to give; nothing was changed.</source>
        <translation>%1 has no Fn-layer function (no picture) to give; nothing was changed.</translation>
    </message>
    <message>
        <source>%1 cannot be remapped; nothing was changed.</source>
        <translation>%1 cannot be remapped; nothing was changed.</translation>
    </message>
    <message>
        <source>Swap %1 and %2</source>
        <translation>Swap %1 and %2</translation>
    </message>
    <message>
        <source>Swap %1 and %2 in the Fn layer</source>
        <translation>Swap %1 and %2 in the Fn layer</translation>
    </message>
    <message>
        <source>%1 onto %2</source>
        <translation>%1 onto %2</translation>
    </message>
    <message>
        <source>%1 onto %2 in the Fn layer</source>
        <translation>%1 onto %2 in the Fn layer</translation>
    </message>
    <message>
        <source>Editing hint</source>
        <translation>Editing hint</translation>
    </message>
    <message>
        <source>Restore Standard Map (the keyboard keeps the standard map)</source>
        <translation>Restore Standard Map (the keyboard keeps the standard map)</translation>
    </message>
    <message>
        <source>Open Map %1</source>
        <translation>Open Map %1</translation>
    </message>
    <message>
        <source>Revert Page</source>
        <translation>Revert Page</translation>
    </message>
    <message>
        <source>%1 already has that; nothing was changed.</source>
        <translation>%1 already has that; nothing was changed.</translation>
    </message>
    <message>
        <source>Pick a key of the upper keyboard first: click it, or press Space or Enter on it.</source>
        <translation>Pick a key of the upper keyboard first: click it, or press Space or Enter on it.</translation>
    </message>
    <message>
        <source>%1 picked: now click a key of the lower keyboard to put it there (hold Shift to swap the two). Escape cancels.</source>
        <translation>%1 picked: now click a key of the lower keyboard to put it there (hold Shift to swap the two). Escape cancels.</translation>
    </message>
    <message>
        <source>Open Last Written Map</source>
        <translation>Open Last Written Map</translation>
    </message>
    <message>
        <source>%1 (shown on %2)</source>
        <translation>%1 (shown on %2)</translation>
    </message>
    <message>
        <source>it changes keys that %1 does not show: %2. Show a size that has those keys and open the map there.</source>
        <translation>it changes keys that %1 does not show: %2. Show a size that has those keys and open the map there.</translation>
    </message>
    <message>
        <source>%1 is not on %2; nothing was changed.</source>
        <translation>%1 is not on %2; nothing was changed.</translation>
    </message>
    <message>
        <source>%1 cannot be remapped.</source>
        <translation>%1 cannot be remapped.</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>启用新布局成功!
标准层。</source>
        <translation>The new key map is now active on the keyboard.
Standard layer.</translation>
    </message>
    <message>
        <source>启用新布局成功!
Fn 层。</source>
        <translation>The new key map is now active on the keyboard.
Fn layer.</translation>
    </message>
    <message>
        <source>%1 *</source>
        <comment>a layer radio whose layer has edits not yet written</comment>
        <translation>%1 *</translation>
    </message>
    <message>
        <source>Has edits not yet written to the keyboard.</source>
        <translation>Has edits not yet written to the keyboard.</translation>
    </message>
    <message>
        <source>Restore Factory Fn Layer (the keyboard keeps the factory Fn layer)</source>
        <translation>Restore Factory Fn Layer (the keyboard keeps the factory Fn layer)</translation>
    </message>
    <message>
        <source>Key After Remap: activate to put the picked key here; with Shift held, or by the Swap action, the two keys trade places.</source>
        <translation>Key After Remap: activate to put the picked key here; with Shift held, or by the Swap action, the two keys trade places.</translation>
    </message>
    <message>
        <source>一个问题还在等待回答，键盘没有写入。请先回答问题。</source>
        <translation>A question is waiting for its answer; nothing was written to the keyboard. Answer the question first.</translation>
    </message>
    <message>
        <source>回车键不会写入键盘：请单击“%1”，或在它有焦点时按空格键。</source>
        <translation>Return does not write to the keyboard: click &quot;%1&quot;, or press Space while it has the focus.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Open Map...</source>
        <translation>&amp;Open Map...</translation>
    </message>
    <message>
        <source>&amp;Save Map...</source>
        <translation>&amp;Save Map...</translation>
    </message>
    <message>
        <source>&amp;Export Picture...</source>
        <translation>&amp;Export Picture...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Re&amp;vert Page</source>
        <translation>Re&amp;vert Page</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;About Quillo...</source>
        <translation>&amp;About Quillo...</translation>
    </message>
    <message>
        <source>The picture was not exported; nothing was written.

%1

Choose another folder or a name ending in .png, .svg or .pdf and try again.</source>
        <translation>The picture was not exported; nothing was written.

%1

Choose another folder or a name ending in .png, .svg or .pdf and try again.</translation>
    </message>
    <message>
        <source>The key map was not printed.

%1</source>
        <translation>The key map was not printed.

%1</translation>
    </message>
    <message>
        <source>The key map was not printed: the printer could not be started.

Check the printer, or print to a PDF file, and try again.</source>
        <translation>The key map was not printed: the printer could not be started.

Check the printer, or print to a PDF file, and try again.</translation>
    </message>
    <message>
        <source>Open &amp;Last Written Map</source>
        <translation>Open &amp;Last Written Map</translation>
    </message>
    <message>
        <source>标准层和 Fn 层</source>
        <translation>standard and Fn layers</translation>
    </message>
    <message>
        <source>标准层</source>
        <translation>standard layer</translation>
    </message>
    <message>
        <source>Fn 层</source>
        <translation>Fn layer</translation>
    </message>
    <message>
        <source>%1 上的编辑既没有写入键盘，也没有保存到键盘布局文件，现在退出将丢失这些编辑。</source>
        <translation>The edits on %1 were neither written to the keyboard nor saved to a key map file; quitting now loses them.</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>已保存 %1：%2。</source>
        <translation>Saved %1: %2.</translation>
    </message>
    <message>
        <source>键盘布局没有保存。

%1

请选择其他文件夹或文件名后重试。</source>
        <translation>The key map was not saved.

%1

Choose another folder or file name and try again.</translation>
    </message>
    <message>
        <source>已打开 %1：%2。</source>
        <translation>Opened %1: %2.</translation>
    </message>
    <message>
        <source>键盘布局没有打开，页面上的按键没有改变。

%1

请修改文件或选择其他文件。</source>
        <translation>The key map was not opened; the keys on the page are unchanged.

%1

Correct the file or choose another one.</translation>
    </message>
    <message>
        <source>已打开上次写入的布局：%1。</source>
        <translation>Opened the map last written: %1.</translation>
    </message>
    <message>
        <source>已打开上次写入的布局：%1。%2</source>
        <translation>Opened the map last written: %1. %2</translation>
    </message>
    <message>
        <source>已导出图片 %1：%2。</source>
        <translation>Exported the picture %1: %2.</translation>
    </message>
    <message>
        <source>已打印：%1。</source>
        <translation>Printed: %1.</translation>
    </message>
    <message>
        <source>Keyboard size</source>
        <translation>Keyboard size</translation>
    </message>
    <message>
        <source>&amp;Keyboard</source>
        <translation>&amp;Keyboard</translation>
    </message>
    <message>
        <source>&amp;Test Keys...</source>
        <translation>&amp;Test Keys...</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>&amp;Actual Size</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>The zoom could not be kept for the next start: the settings file cannot be written. Check that your configuration folder is writable.</source>
        <translation>The zoom could not be kept for the next start: the settings file cannot be written. Check that your configuration folder is writable.</translation>
    </message>
    <message>
        <source>Restore Factory Fn Layer</source>
        <translation>Restore Factory Fn Layer</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Open &amp;Recent</translation>
    </message>
    <message>
        <source>No recent maps</source>
        <translation>No recent maps</translation>
    </message>
    <message>
        <source>&amp;Clear the List</source>
        <translation>&amp;Clear the List</translation>
    </message>
    <message>
        <source>最近打开的列表没有更新：设置文件无法写入。请检查配置文件夹是否可写。</source>
        <translation>The list of recent maps was not updated: the settings file cannot be written. Check that your configuration folder is writable.</translation>
    </message>
    <message>
        <source>键盘布局没有打开：文件 %1 已不存在（被移动、改名或删除），已从最近打开的列表中移除。页面上的按键没有改变。

请用 File &gt; Open Map... 找到它现在的位置。</source>
        <translation>The key map was not opened: the file %1 is no longer there (moved, renamed or deleted), so it was taken off the recent list. The keys on the page are unchanged.

Use File &gt; Open Map... to find it where it is now.</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;History...</translation>
    </message>
    <message>
        <source>这次写入的布局无法打开，页面没有改变。

%1</source>
        <translation>The map of this write could not be opened; the page is unchanged.

%1</translation>
    </message>
    <message>
        <source>再次写入</source>
        <translation>Write Again</translation>
    </message>
    <message>
        <source>Open Entry %1 of the History</source>
        <translation>Open Entry %1 of the History</translation>
    </message>
    <message>
        <source>已打开历史中第 %1 条记录的布局：%2。</source>
        <translation>Opened the map of entry %1 of the history: %2.</translation>
    </message>
    <message>
        <source>把历史中第 %1 条记录（%2，%3）的布局再次写入键盘？</source>
        <translation>Write the map of entry %1 of the history (%2, %3) into the keyboard again?</translation>
    </message>
</context>
<context>
    <name>MapFileChooser</name>
    <message>
        <source>Quillo key maps (*.json);;All files (*)</source>
        <translation>Quillo key maps (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Save Map</source>
        <translation>Save Map</translation>
    </message>
    <message>
        <source>Open Map</source>
        <translation>Open Map</translation>
    </message>
    <message>
        <source>PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)</source>
        <translation>PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Export Picture</source>
        <translation>Export Picture</translation>
    </message>
</context>
<context>
    <name>PageControls</name>
    <message>
        <source>Activate New Map</source>
        <translation>Activate New Map</translation>
    </message>
    <message>
        <source>Restore Standard Map</source>
        <translation>Restore Standard Map</translation>
    </message>
    <message>
        <source>Std Setup</source>
        <translation>Std Setup</translation>
    </message>
    <message>
        <source>Fn Setup</source>
        <translation>Fn Setup</translation>
    </message>
    <message>
        <source>104 Key</source>
        <translation>104 Key</translation>
    </message>
    <message>
        <source>61 Key</source>
        <translation>61 Key</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>Write to Device</translation>
    </message>
    <message>
        <source>VID</source>
        <translation>VID</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>Key Before Remap</source>
        <translation>Key Before Remap</translation>
    </message>
    <message>
        <source>Key After Remap</source>
        <translation>Key After Remap</translation>
    </message>
</context>
</TS>
