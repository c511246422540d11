class Thing
{
public:
    static Thing* getInstance();
};
