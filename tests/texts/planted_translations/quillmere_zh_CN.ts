<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Planted</name>
    <message>
        <source>已翻译 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>丢了 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还是中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage %1</source>
        <translation>用法 %1</translation>
    </message>
</context>
</TS>
