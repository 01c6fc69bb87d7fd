// Links the whole core archive into a program of its own, with Qt Core and Sql only. It does
// nothing when run: that it links at all is the check.
int main()
{
    return 0;
}
