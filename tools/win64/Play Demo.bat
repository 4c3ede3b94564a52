@echo off
rem Starts the demo game: the game folder is the working folder.
cd /d "%~dp0demo"
start "" "%~dp0brindlemark.exe"
